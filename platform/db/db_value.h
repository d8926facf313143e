// Values as they travel between the data sets and a database: DbValue is a
// column value, Variant a value a caller searches for. EDatabaseError is the
// one error type of this layer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "datetime.h"

namespace platform::db {

class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A date-time column value; stored as 'YYYY-MM-DD HH:MM:SS.SSS' text in SQLite
// and bound as a timestamp through ODBC. Booleans travel as 0/1 integers.
struct DbDateTime {
    datetime::TDateTime days = 0;
    bool operator==(const DbDateTime&) const = default;
};

using DbValue = std::variant<std::monostate, int64_t, double, std::string, DbDateTime>;

// Conversions used by field reads; a null reads as 0 / false / "" / 0.0.
// Text that cannot be read as the asked type throws EDatabaseError.
bool DbIsNull(const DbValue& v);
int64_t DbToInteger(const DbValue& v);
bool DbToBoolean(const DbValue& v);
double DbToFloat(const DbValue& v);
std::string DbToString(const DbValue& v);
datetime::TDateTime DbToDateTime(const DbValue& v);

std::string DateTimeToDbText(datetime::TDateTime value);
// Reads 'YYYY-MM-DD[ HH:MM[:SS[.fff]]]' (or with 'T'); false when not such text.
bool DbTextToDateTime(const std::string& text, datetime::TDateTime& out);

// A value to search for: null, integer, boolean, floating-point or text.
class Variant {
public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : value_(int64_t{v}) {}
    Variant(int64_t v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(std::string v) : value_(std::move(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    // The value as it is bound to a statement: a boolean as 0 or 1.
    DbValue ToDbValue() const;

private:
    std::variant<std::monostate, int64_t, bool, double, std::string> value_;
};

}  // namespace platform::db
