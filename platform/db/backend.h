// What a data set needs of a database, whichever way it is reached: run a
// statement with bound parameters, stream its rows, learn a table's key.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db_value.h"

namespace platform::db {

struct QueryResult {
    std::vector<std::string> columns;
    std::vector<std::vector<DbValue>> rows;
};

// The rows of one running SELECT, read one at a time. While a cursor lives
// its connection runs no other statement, so holders drop it before writing.
class DbCursor {
public:
    virtual ~DbCursor() = default;
    virtual const std::vector<std::string>& Columns() const = 0;
    // Reads the next row into `row`; false after the last.
    virtual bool Fetch(std::vector<DbValue>& row) = 0;
};

// How long a connection waits for the database; zero waits without limit.
struct DbTimeouts {
    int loginSeconds = 15;
    int querySeconds = 30;
};

class DbBackend {
public:
    virtual ~DbBackend() = default;
    // Runs a SELECT; its rows are read as the cursor is walked.
    virtual std::unique_ptr<DbCursor> Select(const std::string& sql, const std::vector<DbValue>& params) = 0;
    // Runs a statement that returns no rows as one durable write; answers the
    // number of rows changed.
    virtual int64_t Execute(const std::string& sql, const std::vector<DbValue>& params) = 0;
    // Runs an INSERT as one durable write and answers the new row's
    // auto-increment key, or nothing when it inserted no row (an INSERT ...
    // SELECT whose SELECT found none).
    virtual std::optional<int64_t> Insert(const std::string& sql, const std::vector<DbValue>& params) = 0;
    // User tables only.
    virtual std::vector<std::string> TableNames() = 0;
    // The table's auto-increment key column, or "" when it has none.
    virtual std::string AutoIncrementColumn(const std::string& table) = 0;
    // The name as a quoted identifier of this database's dialect.
    virtual std::string QuoteName(const std::string& name) const = 0;
    // The quoted table as a writing statement names it where it reads the
    // rows its write depends on: read so that no other writer can change
    // those rows, or add one, before the statement ends. SQLite needs nothing:
    // a writing statement holds the file's write lock before it reads.
    virtual std::string LockedForWrite(const std::string& quotedTable) const { return quotedTable; }
    // A condition that holds exactly when the quoted column holds `value`, a
    // null matching only a null; appends the values it binds to `params`.
    virtual std::string SameValue(const std::string& column, const DbValue& value,
                                  std::vector<DbValue>& params) const {
        if (DbIsNull(value)) return column + " IS NULL";
        params.push_back(value);
        return column + " = ?";
    }

    // Runs a SELECT and reads every row; for small answers only.
    QueryResult Query(const std::string& sql, const std::vector<DbValue>& params) {
        std::unique_ptr<DbCursor> cursor = Select(sql, params);
        QueryResult result{cursor->Columns(), {}};
        for (std::vector<DbValue> row; cursor->Fetch(row);) result.rows.push_back(row);
        return result;
    }
};

// SameValue in SQLite's dialect, whichever way the file is reached. A date-time
// is text there, so it matches by the moment it names, not by its spelling.
inline std::string SqliteSameValue(const std::string& column, const DbValue& value, std::vector<DbValue>& params) {
    params.push_back(value);
    if (std::holds_alternative<DbDateTime>(value)) return "julianday(" + column + ") IS julianday(?)";
    return column + " IS ?";
}

}  // namespace platform::db
