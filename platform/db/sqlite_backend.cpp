#include "sqlite_backend.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>

namespace {

constexpr int kBusyTimeoutMs = 30000;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            Fail("Cannot prepare", sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(const std::vector<DbValue>& params) {
        for (size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            const DbValue& v = params[i];
            int rc = SQLITE_OK;
            if (const auto* p = std::get_if<int64_t>(&v)) rc = sqlite3_bind_int64(stmt_, n, *p);
            else if (const auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt_, n, *d);
            else if (const auto* s = std::get_if<std::string>(&v))
                rc = sqlite3_bind_text(stmt_, n, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else if (const auto* t = std::get_if<DbDateTime>(&v)) {
                const std::string text = DateTimeToDbText(t->days);
                rc = sqlite3_bind_text(stmt_, n, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else rc = sqlite3_bind_null(stmt_, n);
            if (rc != SQLITE_OK) Fail("Cannot bind a parameter of", sqlite3_sql(stmt_));
        }
    }

    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail("Cannot run", sqlite3_sql(stmt_));
        return false;
    }

    int Columns() const { return sqlite3_column_count(stmt_); }
    std::string Name(int i) const { return sqlite3_column_name(stmt_, i); }

    DbValue Value(int i) const {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return int64_t{sqlite3_column_int64(stmt_, i)};
        case SQLITE_FLOAT: return sqlite3_column_double(stmt_, i);
        case SQLITE_NULL: return std::monostate{};
        default: break;
        }
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        std::string text(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
        const char* decl = sqlite3_column_decltype(stmt_, i);
        const std::string type = decl ? Upper(decl) : "";
        TDateTime when = 0;
        if ((type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos) &&
            DbTextToDateTime(text, when))
            return DbDateTime{when};
        return text;
    }

    [[noreturn]] void Fail(const std::string& what, const std::string& sql) const {
        throw EDatabaseError(what + " \"" + sql + "\": " + sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteBackend : public DbBackend {
public:
    explicit SqliteBackend(sqlite3* db) : db_(db) {}
    ~SqliteBackend() override { sqlite3_close_v2(db_); }

    QueryResult Query(const std::string& sql, const std::vector<DbValue>& params) override {
        Statement st(db_, sql);
        st.Bind(params);
        QueryResult result;
        for (int i = 0; i < st.Columns(); ++i) result.columns.push_back(st.Name(i));
        while (st.Step()) {
            std::vector<DbValue> row;
            for (int i = 0; i < st.Columns(); ++i) row.push_back(st.Value(i));
            result.rows.push_back(std::move(row));
        }
        return result;
    }

    int64_t Execute(const std::string& sql, const std::vector<DbValue>& params) override {
        Statement st(db_, sql);
        st.Bind(params);
        while (st.Step()) {
        }
        return sqlite3_changes64(db_);
    }

    int64_t Insert(const std::string& sql, const std::vector<DbValue>& params) override {
        Execute(sql, params);
        return sqlite3_last_insert_rowid(db_);
    }

    std::vector<std::string> TableNames() override {
        std::vector<std::string> names;
        for (const auto& row : Query("SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                     {}).rows)
            names.push_back(DbToString(row[0]));
        return names;
    }

    // SQLite's auto-increment key is the one INTEGER PRIMARY KEY column (the rowid).
    std::string AutoIncrementColumn(const std::string& table) override {
        QueryResult info = Query("SELECT name, type, pk FROM pragma_table_info(?)", {table});
        std::string key;
        int keyColumns = 0;
        for (const auto& row : info.rows) {
            if (DbToInteger(row[2]) == 0) continue;
            ++keyColumns;
            if (Upper(DbToString(row[1])) == "INTEGER") key = DbToString(row[0]);
        }
        return keyColumns == 1 ? key : "";
    }

    std::string QuoteName(const std::string& name) const override {
        std::string quoted = "\"";
        for (char c : name) {
            quoted += c;
            if (c == '"') quoted += '"';
        }
        return quoted + "\"";
    }

private:
    sqlite3* db_;
};

}  // namespace

std::unique_ptr<DbBackend> OpenSqliteBackend(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw EDatabaseError("Could not find file '" + path + "'.");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw EDatabaseError("Cannot open database file '" + path + "': " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto backend = std::make_unique<SqliteBackend>(db);
    try {
        backend->Query("SELECT count(*) FROM sqlite_master", {});  // is it a database at all?
    } catch (const EDatabaseError& e) {
        throw EDatabaseError("Cannot open database file '" + path + "': " + e.what());
    }
    return backend;
}
