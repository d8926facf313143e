/*
 * Implements DbBackend over ODBC. Each driver call runs on an OdbcWorker thread inside a lambda
 * that captures shared handles and copies of its arguments, because the caller may stop waiting at
 * its time-out while the work goes on. OdbcHandles holds the environment and the connection.
 * OdbcStatement wraps one statement handle and its bound parameters. OpenResult keeps a run
 * statement alive for an OdbcCursor, which fetches one row per worker call. Destructors post their
 * last reference to shared state to the worker, so release happens there rather than on the
 * caller's thread.
 */
#include "odbc_backend.h"

#include <sql.h>
#include <sqlext.h>

#include <deque>
#include <optional>

#include "odbc_scrub.h"
#include "odbc_worker.h"

using namespace platform::datetime;

namespace platform::db {

namespace {

// SQL_SUCCESS_WITH_INFO counts as success, and its warnings are not reported.
bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The driver's diagnostics for a handle, one "[state] text" after another.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    // Record numbers start at 1. The loop stops at the first record SQLGetDiagRec does not return,
    // which includes SQL_NO_DATA after the last one.
    for (SQLSMALLINT i = 1;; ++i) {
        // The state buffer holds five characters plus a NUL; a message longer than 1024 bytes is
        // cut.
        SQLCHAR state[6] = {}, message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!Ok(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)))
            break;
        if (!text.empty()) text += " ";
        text += "[" + std::string(reinterpret_cast<char*>(state)) + "] " +
                reinterpret_cast<char*>(message);
    }
    return text.empty() ? "no diagnostics from the driver" : text;
}

// Reads text in chunks of 4096 bytes. SQLGetData with SQL_C_CHAR NUL-terminates each chunk, so a
// chunk holds at most 4095 bytes of data, and indicator gives the remaining length or
// SQL_NO_TOTAL.
std::string ReadText(SQLHSTMT stmt, SQLUSMALLINT column, bool& isNull) {
    std::string text;
    char chunk[4096];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
        // SQL_NO_DATA after an earlier chunk means everything has been read.
        if (rc == SQL_NO_DATA) break;
        if (!Ok(rc)) throw EDatabaseError("Cannot read column " + std::to_string(column) + ": " +
                                          Diagnostics(SQL_HANDLE_STMT, stmt));
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return "";
        }
        const size_t room = sizeof chunk - 1;
        // A chunk is full when the remaining length is unknown or above 4095. For example, 5000
        // bytes arrive as 4095 and then 905, the second call's indicator being 905.
        const bool more = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room;
        text.append(chunk, more ? room : static_cast<size_t>(indicator));
        if (!more) break;
    }
    isNull = false;
    return text;
}

// Picks the C type from the column's SQL type: integers of any width as 64-bit, decimals and
// numerics as double, dates as timestamps, and every other type as text through ReadText.
DbValue ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type) {
    SQLLEN indicator = 0;
    auto get = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
        if (!Ok(SQLGetData(stmt, column, cType, target, size, &indicator)))
            throw EDatabaseError("Cannot read column " + std::to_string(column) + ": " +
                                 Diagnostics(SQL_HANDLE_STMT, stmt));
        // A null indicator makes the caller return an empty DbValue.
        return indicator != SQL_NULL_DATA;
    };
    switch (type) {
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: {
        SQLBIGINT v = 0;
        return get(SQL_C_SBIGINT, &v, sizeof v) ? DbValue{int64_t{v}} : DbValue{};
    }
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_DECIMAL: case SQL_NUMERIC: {
        double v = 0;
        return get(SQL_C_DOUBLE, &v, sizeof v) ? DbValue{v} : DbValue{};
    }
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_DATE: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!get(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) return DbValue{};
        DateTimeFields f{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                         static_cast<int>((ts.fraction + 500000) / 1000000)};
        if (f.millisecond > 999) f.millisecond = 999;
        return DbDateTime{EncodeDateTime(f)};
    }
    default: {
        bool isNull = false;
        std::string text = ReadText(stmt, column, isNull);
        return isNull ? DbValue{} : DbValue{std::move(text)};
    }
    }
}

// The environment and connection handles of one connection; the connection
// is closed and both freed with the last statement or call that uses them.
struct OdbcHandles {
    OdbcHandles() = default;
    ~OdbcHandles() {
        // The order is the one ODBC requires: disconnect, then free the connection handle, then
        // free the environment. connected is set only after a successful log-in.
        if (connected) SQLDisconnect(dbc);
        if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    OdbcHandles(const OdbcHandles&) = delete;
    OdbcHandles& operator=(const OdbcHandles&) = delete;

    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    bool connected = false;
};

using Handles = std::shared_ptr<OdbcHandles>;

// Parameter values must stay in place until the statement has run.
struct ParamSlot {
    // SQLBindParameter keeps pointers into a slot, and the driver reads them at SQLExecute, so
    // each parameter gets its own slot.
    SQLBIGINT integer = 0;
    double real = 0;
    std::string text;
    SQL_TIMESTAMP_STRUCT stamp{};
    SQLLEN indicator = 0;
};

class OdbcStatement {
public:
    OdbcStatement(Handles handles, int querySeconds) : handles_(std::move(handles)) {
        if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, handles_->dbc, &stmt_)))
            throw EDatabaseError("Cannot make an ODBC statement: " + Diagnostics(SQL_HANDLE_DBC, handles_->dbc));
        // A driver that cannot time statements out still runs them; one that
        // can ends a statement that the caller gave up on at last.
        SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(querySeconds)),
                       0);
    }
    ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    SQLHSTMT Handle() const { return stmt_; }

    // Answers false when the driver reports no data (an UPDATE that met no row).
    bool Run(const std::string& sql, const std::vector<DbValue>& params) {
        // Parameters are bound after prepare and numbered from 1 in the order of the ? marks.
        Check(SQLPrepare(stmt_, Sql(sql), SQL_NTS), "Cannot prepare", sql);
        for (size_t i = 0; i < params.size(); ++i) Bind(static_cast<SQLUSMALLINT>(i + 1), params[i], sql);
        SQLRETURN rc = SQLExecute(stmt_);
        // SQL_NO_DATA from SQLExecute is not an error; ExecuteOn reads it as zero rows changed.
        if (rc == SQL_NO_DATA) return false;
        Check(rc, "Cannot run", sql);
        return true;
    }

    void Check(SQLRETURN rc, const char* what, const std::string& sql) const {
        // The error text passes through ScrubPassword before it is thrown.
        if (!Ok(rc))
            throw EDatabaseError(ScrubPassword(std::string(what) + " \"" + sql + "\": " +
                                               Diagnostics(SQL_HANDLE_STMT, stmt_)));
    }

    // Moves past row counts of a batch to its first result with columns.
    bool SkipToRows() {
        // A batch such as an INSERT followed by a SELECT first yields the INSERT's row count,
        // which has no columns. SQLMoreResults steps on until a result with columns appears or no
        // result is left.
        for (;;) {
            SQLSMALLINT count = 0;
            if (Ok(SQLNumResultCols(stmt_, &count)) && count > 0) return true;
            SQLRETURN rc = SQLMoreResults(stmt_);
            if (rc == SQL_NO_DATA) return false;
            Check(rc, "Cannot read the results of", "batch");
        }
    }

    // The names and SQL types of the current result's columns.
    void Describe(std::vector<std::string>& names, std::vector<SQLSMALLINT>& types) const {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(stmt_, &count), "Cannot count the columns of", "query");
        for (SQLUSMALLINT i = 1; i <= count; ++i) {
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            // Column names longer than the 256-byte buffer are cut.
            Check(SQLDescribeCol(stmt_, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
                  "Cannot describe the columns of", "query");
            names.emplace_back(reinterpret_cast<char*>(name));
            types.push_back(type);
        }
    }

    // Reads the next row; false after the last.
    bool FetchRow(const std::vector<SQLSMALLINT>& types, std::vector<DbValue>& row) {
        // SQLGetData reads the unbound columns in ascending order, 1 to n, which ODBC requires
        // unless the driver allows any order.
        SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA) return false;
        Check(rc, "Cannot fetch a row of", "query");
        // row is cleared only after a successful fetch, so after the last row it keeps its old
        // contents.
        row.clear();
        for (SQLUSMALLINT i = 1; i <= types.size(); ++i) row.push_back(ReadValue(stmt_, i, types[i - 1]));
        return true;
    }

    QueryResult ReadAll() {
        QueryResult result;
        std::vector<SQLSMALLINT> types;
        Describe(result.columns, types);
        for (std::vector<DbValue> row; FetchRow(types, row);) result.rows.push_back(row);
        return result;
    }

private:
    static SQLCHAR* Sql(const std::string& s) {
        // ODBC's signatures take a non-const SQLCHAR* even for input text.
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
    }

    void Bind(SQLUSMALLINT n, const DbValue& v, const std::string& sql) {
        // slots_ is a deque, so earlier slots keep their addresses as more are added, and the
        // driver's pointers into them stay valid.
        ParamSlot& p = slots_.emplace_back();
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        // The defaults serve a null: a VARCHAR of size 1 with no data and SQL_NULL_DATA as its
        // indicator.
        SQLULEN size = 1;
        SQLPOINTER data = nullptr;
        SQLLEN length = 0;
        if (const auto* i = std::get_if<int64_t>(&v)) {
            p.integer = *i;
            cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &p.integer;
        } else if (const auto* d = std::get_if<double>(&v)) {
            p.real = *d;
            cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, data = &p.real;
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            p.text = *s;
            p.indicator = static_cast<SQLLEN>(p.text.size());
            // The column size must be at least 1, so empty text is declared as size 1 with length
            // 0.
            size = p.text.empty() ? 1 : p.text.size();
            // Text longer than 4000 characters is bound as SQL_LONGVARCHAR.
            sqlType = p.text.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            data = p.text.data(), length = static_cast<SQLLEN>(p.text.size());
        } else if (const auto* t = std::get_if<DbDateTime>(&v)) {
            DateTimeFields f = DecodeDateTime(t->days);
            p.stamp = {static_cast<SQLSMALLINT>(f.year), static_cast<SQLUSMALLINT>(f.month),
                       static_cast<SQLUSMALLINT>(f.day), static_cast<SQLUSMALLINT>(f.hour),
                       static_cast<SQLUSMALLINT>(f.minute), static_cast<SQLUSMALLINT>(f.second),
                       static_cast<SQLUINTEGER>(f.millisecond) * 1000000u};
            cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 23, digits = 3;
            data = &p.stamp, length = sizeof p.stamp;
            p.indicator = sizeof p.stamp;
        } else {
            p.indicator = SQL_NULL_DATA;
        }
        Check(SQLBindParameter(stmt_, n, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length,
                               &p.indicator),
              "Cannot bind a parameter of", sql);
    }

    Handles handles_;  // outlives the statement handle
    SQLHSTMT stmt_ = nullptr;
    std::deque<ParamSlot> slots_;
};

// The work below runs on the connection's worker thread, and owns or shares
// all it touches, since its caller may have stopped waiting for it.

// A statement run and positioned at its first result with columns, if any.
struct OpenResult {
    std::unique_ptr<OdbcStatement> statement;
    std::vector<std::string> columns;
    std::vector<SQLSMALLINT> types;
    // done is set when no result has columns, or when Fetch meets the end of the rows.
    bool done = false;
};

// The OpenResult is shared, so its statement survives on the worker even when the caller has given
// up on the call.
std::shared_ptr<OpenResult> OpenOn(const Handles& handles, int querySeconds, const std::string& sql,
                                   const std::vector<DbValue>& params) {
    auto open = std::make_shared<OpenResult>();
    open->statement = std::make_unique<OdbcStatement>(handles, querySeconds);
    open->statement->Run(sql, params);
    if (open->statement->SkipToRows()) open->statement->Describe(open->columns, open->types);
    else open->done = true;
    return open;
}

QueryResult QueryOn(const Handles& handles, int querySeconds, const std::string& sql,
                    const std::vector<DbValue>& params) {
    OdbcStatement st(handles, querySeconds);
    st.Run(sql, params);
    // A batch with no result that has columns answers an empty QueryResult.
    return st.SkipToRows() ? st.ReadAll() : QueryResult{};
}

int64_t ExecuteOn(const Handles& handles, int querySeconds, const std::string& sql,
                  const std::vector<DbValue>& params) {
    OdbcStatement st(handles, querySeconds);
    // A run that reports no data counts as zero rows changed, and SQLRowCount is not asked.
    if (!st.Run(sql, params)) return 0;
    SQLLEN rows = 0;
    st.Check(SQLRowCount(st.Handle(), &rows), "Cannot count the rows changed by", sql);
    return rows;
}

bool IsSqlite(const std::string& dbms) { return dbms.find("SQLite") != std::string::npos; }
bool IsSqlServer(const std::string& dbms) { return dbms.find("SQL Server") != std::string::npos; }

// The key in the first column of the answer; nothing when it is null.
std::optional<int64_t> FirstInteger(const QueryResult& result, const std::string& sql) {
    // An answer with no row throws. A null key, which SCOPE_IDENTITY gives when the batch inserted
    // nothing, is returned as no key.
    if (result.rows.empty() || result.rows[0].empty())
        throw EDatabaseError("No key came back for \"" + sql + "\"");
    if (DbIsNull(result.rows[0][0])) return std::nullopt;
    return DbToInteger(result.rows[0][0]);
}

// The new key comes from the same connection (SQLite) or the same batch
// (SQL Server), so other writers' rows never answer for ours; a batch that
// inserted no row has no identity of its own.
std::optional<int64_t> InsertOn(const Handles& handles, int querySeconds, const std::string& dbms,
                                const std::string& sql, const std::vector<DbValue>& params) {
    if (IsSqlite(dbms)) {
        // Zero rows changed means nothing was inserted, so last_insert_rowid, which would still
        // hold an earlier row's key, is not asked.
        if (ExecuteOn(handles, querySeconds, sql, params) == 0) return std::nullopt;
        return FirstInteger(QueryOn(handles, querySeconds, "SELECT last_insert_rowid()", {}), sql);
    }
    if (IsSqlServer(dbms))
        return FirstInteger(QueryOn(handles, querySeconds, sql + "; SELECT CAST(SCOPE_IDENTITY() AS BIGINT)", params),
                            sql);
    throw EDatabaseError("Cannot learn the key of a new row on database system '" + dbms + "'");
}

std::vector<std::string> TableNamesOn(const Handles& handles, int querySeconds, const std::string& dbms) {
    OdbcStatement st(handles, querySeconds);
    // Only the table type TABLE is listed. Index 2 of each row from SQLTables is the table name.
    SQLCHAR tableType[] = "TABLE";
    st.Check(SQLTables(st.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, tableType, SQL_NTS),
             "Cannot list the tables", "");
    std::vector<std::string> names;
    for (const auto& row : st.ReadAll().rows) {
        std::string name = DbToString(row.at(2));
        if (IsSqlite(dbms) && name.rfind("sqlite_", 0) == 0) continue;  // SQLite's own tables
        names.push_back(name);
    }
    return names;
}

std::string Bracketed(const std::string& name) {
    // Brackets the name, doubling any ] inside it: a]b becomes [a]]b]. SQLite also accepts this
    // quoting.
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']') quoted += ']';
    }
    return quoted + "]";
}

// A one-column primary key, for drivers that do not flag auto-increment columns.
std::string PrimaryKeyColumnOn(const Handles& handles, int querySeconds, std::string table) {
    OdbcStatement st(handles, querySeconds);
    // table is taken by value so that its buffer can be passed as a non-const pointer. Index 3 of
    // each answer row is the column name.
    st.Check(SQLPrimaryKeys(st.Handle(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.data()),
                            SQL_NTS),
             "Cannot read the primary key of", table);
    QueryResult keys = st.ReadAll();
    // A key of several columns, or no key at all, answers "".
    return keys.rows.size() == 1 ? DbToString(keys.rows[0].at(3)) : "";
}

std::string AutoIncrementColumnOn(const Handles& handles, int querySeconds, const std::string& table) {
    OdbcStatement st(handles, querySeconds);
    // WHERE 1 = 0 gives the column metadata without reading any row.
    st.Run("SELECT * FROM " + Bracketed(table) + " WHERE 1 = 0", {});
    SQLSMALLINT count = 0;
    SQLNumResultCols(st.Handle(), &count);
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLLEN autoUnique = SQL_FALSE;
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        // A column whose auto-unique flag or name cannot be read is passed over. When no column
        // qualifies, the table's one-column primary key is used.
        if (Ok(SQLColAttribute(st.Handle(), i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique)) &&
            autoUnique == SQL_TRUE &&
            Ok(SQLColAttribute(st.Handle(), i, SQL_DESC_NAME, name, sizeof name, &length, nullptr)))
            return reinterpret_cast<char*>(name);
    }
    return PrimaryKeyColumnOn(handles, querySeconds, table);
}

// Sets a connection attribute that takes a number; a driver without it
// keeps its own behaviour.
void SetConnectNumber(SQLHDBC dbc, SQLINTEGER attribute, int value) {
    // The result is ignored, so a driver that lacks the attribute keeps its own behaviour.
    SQLSetConnectAttr(dbc, attribute, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value)), 0);
}

// Logs in; answers the database system's name.
std::string ConnectOn(OdbcHandles& handles, const DatabaseTarget& target, const DbTimeouts& timeouts) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles.env);
    // The ODBC 3 version must be set on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(handles.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, handles.env, &handles.dbc);
    // The driver's own bounds end the work that a caller gave up on.
    SetConnectNumber(handles.dbc, SQL_ATTR_LOGIN_TIMEOUT, timeouts.loginSeconds);
    SetConnectNumber(handles.dbc, SQL_ATTR_CONNECTION_TIMEOUT, timeouts.querySeconds);
    std::string connect = target.odbcConnect;
    // connect is a copy because SQLDriverConnect takes a non-const pointer. SQL_DRIVER_NOPROMPT
    // keeps the driver from showing any dialog.
    SQLRETURN rc = SQLDriverConnect(handles.dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc))
        throw EDatabaseError(ScrubPassword("Cannot connect through ODBC (" + target.odbcDescription +
                                           "): " + Diagnostics(SQL_HANDLE_DBC, handles.dbc)));
    // This is set only after success, so the destructor disconnects only a live connection.
    handles.connected = true;
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    // The name returned here becomes dbms_, which InsertOn, TableNamesOn, LockedForWrite and
    // SameValue test for the dialect.
    SQLGetInfo(handles.dbc, SQL_DBMS_NAME, name, sizeof name, &length);
    return reinterpret_cast<char*>(name);
}

std::string RunWhat(const std::string& sql) { return "Cannot run \"" + sql + "\""; }

class OdbcCursor : public DbCursor {
public:
    OdbcCursor(std::shared_ptr<OdbcWorker> worker, int querySeconds, std::shared_ptr<OpenResult> open)
        : worker_(std::move(worker)), querySeconds_(querySeconds), open_(std::move(open)) {}
    // The OpenResult, and with it the statement handle, is handed to the worker, so its last
    // reference is dropped there rather than on the caller's thread.
    ~OdbcCursor() override { worker_->Post([open = std::move(open_)] {}); }
    OdbcCursor(const OdbcCursor&) = delete;
    OdbcCursor& operator=(const OdbcCursor&) = delete;

    const std::vector<std::string>& Columns() const override { return open_->columns; }

    bool Fetch(std::vector<DbValue>& row) override {
        // After the end has been met, Fetch answers false without calling the worker again.
        if (open_->done) return false;
        auto next = worker_->Call<std::optional<std::vector<DbValue>>>(
            "Cannot fetch a row of query", querySeconds_, [open = open_]() -> std::optional<std::vector<DbValue>> {
                std::vector<DbValue> fetched;
                if (!open->statement->FetchRow(open->types, fetched)) return std::nullopt;
                return fetched;
            });
        if (!next) {
            open_->done = true;
            return false;
        }
        row = std::move(*next);
        return true;
    }

private:
    std::shared_ptr<OdbcWorker> worker_;
    int querySeconds_;
    std::shared_ptr<OpenResult> open_;
};

// Every call waits at most its time-out: the log-in the log-in time-out, any
// other call the query time-out, however long the driver goes on.
class OdbcBackend : public DbBackend {
public:
    OdbcBackend(const DatabaseTarget& target, const DbTimeouts& timeouts)
        : worker_(std::make_shared<OdbcWorker>()), handles_(std::make_shared<OdbcHandles>()),
          querySeconds_(timeouts.querySeconds) {
        // The log-in waits at most loginSeconds, and every later call waits at most querySeconds.
        // dbms_ fixes the dialect for the backend's whole life.
        dbms_ = worker_->Call<std::string>(
            ScrubPassword("Cannot connect through ODBC (" + target.odbcDescription + ")"), timeouts.loginSeconds,
            [handles = handles_, target, timeouts] { return ConnectOn(*handles, target, timeouts); });
    }
    ~OdbcBackend() override { worker_->Post([handles = std::move(handles_)] {}); }
    OdbcBackend(const OdbcBackend&) = delete;
    OdbcBackend& operator=(const OdbcBackend&) = delete;

    std::unique_ptr<DbCursor> Select(const std::string& sql, const std::vector<DbValue>& params) override {
        auto open = worker_->Call<std::shared_ptr<OpenResult>>(
            RunWhat(sql), querySeconds_,
            [handles = handles_, q = querySeconds_, sql, params] { return OpenOn(handles, q, sql, params); });
        // The cursor shares worker_, so its fetches run on the same thread as the connection's
        // other calls.
        return std::make_unique<OdbcCursor>(worker_, querySeconds_, std::move(open));
    }

    int64_t Execute(const std::string& sql, const std::vector<DbValue>& params) override {
        return worker_->Call<int64_t>(
            RunWhat(sql), querySeconds_,
            [handles = handles_, q = querySeconds_, sql, params] { return ExecuteOn(handles, q, sql, params); });
    }

    std::optional<int64_t> Insert(const std::string& sql, const std::vector<DbValue>& params) override {
        return worker_->Call<std::optional<int64_t>>(RunWhat(sql), querySeconds_,
                                      [handles = handles_, q = querySeconds_, dbms = dbms_, sql, params] {
                                          return InsertOn(handles, q, dbms, sql, params);
                                      });
    }

    std::vector<std::string> TableNames() override {
        return worker_->Call<std::vector<std::string>>(
            "Cannot list the tables", querySeconds_,
            [handles = handles_, q = querySeconds_, dbms = dbms_] { return TableNamesOn(handles, q, dbms); });
    }

    std::string AutoIncrementColumn(const std::string& table) override {
        return worker_->Call<std::string>(
            "Cannot read the key of " + table, querySeconds_,
            [handles = handles_, q = querySeconds_, table] { return AutoIncrementColumnOn(handles, q, table); });
    }

    std::string QuoteName(const std::string& name) const override { return Bracketed(name); }

    // SQL Server reads committed rows and lets them go at once; update locks
    // held to the statement's end keep a second writer of the same decision
    // waiting until the first has written.
    std::string LockedForWrite(const std::string& quotedTable) const override {
        return IsSqlServer(dbms_) ? quotedTable + " WITH (UPDLOCK, HOLDLOCK)" : quotedTable;
    }

    std::string SameValue(const std::string& column, const DbValue& value,
                          std::vector<DbValue>& params) const override {
        // SQLite reached through ODBC gets the same IS-based matching that SqliteSameValue gives
        // any SQLite file.
        return IsSqlite(dbms_) ? SqliteSameValue(column, value, params) : DbBackend::SameValue(column, value, params);
    }

private:
    std::shared_ptr<OdbcWorker> worker_;
    Handles handles_;  // released on the worker, after any call still running there
    int querySeconds_;
    std::string dbms_;
};

}  // namespace

std::unique_ptr<DbBackend> OpenOdbcBackend(const DatabaseTarget& target, const DbTimeouts& timeouts) {
    // The constructor logs in, so this returns only once the connection is made or the log-in call
    // has failed.
    return std::make_unique<OdbcBackend>(target, timeouts);
}

}  // namespace platform::db
