// One column of a data set's current row, read and written by type. A data
// set keeps its field objects across Close and Open, so a reference stays good.
#pragma once

#include <string>

#include "datetime.h"
#include "db_value.h"

namespace platform::db {

class TADODataSet;

class TField {
public:
    TField(TADODataSet& dataSet, std::string name) : dataSet_(dataSet), name_(std::move(name)) {}
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return name_; }

    // A null reads as 0 / false / "" / 0.0.
    bool IsNull() const;
    int AsInteger() const;
    bool AsBoolean() const;
    std::string AsString() const;
    datetime::TDateTime AsDateTime() const;

    // Only while the data set is in Edit or Append.
    void SetAsInteger(int value);
    void SetAsBoolean(bool value);
    void SetAsString(const std::string& value);
    void SetAsDateTime(datetime::TDateTime value);
    void Clear();

private:
    friend class TADODataSet;
    const DbValue& Value() const;
    void SetValue(DbValue value);

    TADODataSet& dataSet_;
    std::string name_;
    int index_ = -1;  // column in the open data set; -1 when not there
};

}  // namespace platform::db
