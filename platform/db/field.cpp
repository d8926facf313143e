/*
 * Typed reads and writes of one column, each routed through the owning data set's ReadColumn or
 * WriteColumn, so the data set alone decides which row or buffer a field sees.
 */
#include "field.h"

#include <limits>

#include "ado_dataset.h"

using namespace platform::datetime;

namespace platform::db {

const DbValue& TField::Value() const { return dataSet_.ReadColumn(*this); }
void TField::SetValue(DbValue value) { dataSet_.WriteColumn(*this, std::move(value)); }

bool TField::IsNull() const { return DbIsNull(Value()); }

int TField::AsInteger() const {
    const int64_t v = DbToInteger(Value());
    // A value beyond int's range throws instead of wrapping. A double is rounded by DbToInteger
    // first, so 2.6 reads as 3.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError("Value of field '" + name_ + "' is out of the integer range");
    return static_cast<int>(v);
}

bool TField::AsBoolean() const { return DbToBoolean(Value()); }
std::string TField::AsString() const { return DbToString(Value()); }
TDateTime TField::AsDateTime() const { return DbToDateTime(Value()); }

void TField::SetAsInteger(int value) { SetValue(int64_t{value}); }
// Booleans are written as the integers 0 and 1, matching how Variant binds them.
void TField::SetAsBoolean(bool value) { SetValue(int64_t{value ? 1 : 0}); }
void TField::SetAsString(const std::string& value) { SetValue(value); }
void TField::SetAsDateTime(TDateTime value) { SetValue(DbDateTime{value}); }
// Writes a null.
void TField::Clear() { SetValue(std::monostate{}); }

}  // namespace platform::db
