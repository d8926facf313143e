// What a data set needs of a database, whichever way it is reached: run a
// statement with bound parameters, read all rows, learn a table's key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db_value.h"

struct QueryResult {
    std::vector<std::string> columns;
    std::vector<std::vector<DbValue>> rows;
};

class DbBackend {
public:
    virtual ~DbBackend() = default;
    // Runs a SELECT and reads every row.
    virtual QueryResult Query(const std::string& sql, const std::vector<DbValue>& params) = 0;
    // Runs a statement that returns no rows; answers the number of rows changed.
    virtual int64_t Execute(const std::string& sql, const std::vector<DbValue>& params) = 0;
    // Runs an INSERT and answers the auto-increment key of the new row.
    virtual int64_t Insert(const std::string& sql, const std::vector<DbValue>& params) = 0;
    // User tables only.
    virtual std::vector<std::string> TableNames() = 0;
    // The table's auto-increment key column, or "" when it has none.
    virtual std::string AutoIncrementColumn(const std::string& table) = 0;
    // The name as a quoted identifier of this database's dialect.
    virtual std::string QuoteName(const std::string& name) const = 0;
};
