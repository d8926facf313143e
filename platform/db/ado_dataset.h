// The rows of one SELECT over one table of a TADOConnection, read as they are
// needed: Open learns the columns, First/Next stream the rows in the order of
// the table's key, Locate asks the database for the first matching row in
// that order, RecordCount counts on demand, and Post writes one row by its key.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado_connection.h"
#include "backend.h"
#include "db_value.h"
#include "field.h"

namespace platform::db {

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A test of the other rows of a data set's table that a post must pass (see
// PostIf): whether some row has the columns, named as for Locate ("A;B"),
// equal to the values.
struct TOtherRows {
    bool mustExist = false;  // some such row must exist; else none may
    std::string keyFields;
    std::vector<Variant> values;
};

inline TOtherRows SomeOtherRow(std::string keyFields, std::vector<Variant> values) {
    return {true, std::move(keyFields), std::move(values)};
}
inline TOtherRows NoOtherRow(std::string keyFields, std::vector<Variant> values) {
    return {false, std::move(keyFields), std::move(values)};
}

class TADODataSet {
public:
    explicit TADODataSet(TADOConnection& connection);
    explicit TADODataSet(TADOConnection* connection) : TADODataSet(*connection) {}
    ~TADODataSet();
    TADODataSet(const TADODataSet&) = delete;
    TADODataSet& operator=(const TADODataSet&) = delete;

    // A SELECT without ORDER BY; the data set wraps it to search and order it.
    // Both throw when the data set is open.
    const std::string& CommandText() const { return commandText_; }
    void SetCommandText(const std::string& sql);
    // The table whose rows the command selects: Post writes to it, and its
    // auto-increment key orders the rows. A data set without one only reads.
    void SetTableName(const std::string& table);

    // Opens the connection first when it is closed. Throws EDatabaseError.
    void Open();
    // Drops the rows and any change not posted.
    void Close();
    bool Active() const { return state_ != dsInactive; }
    TDataSetState State() const { return state_; }

    // Moving posts a pending Edit/Append first. First reads the rows anew.
    void First();
    void Next();
    bool Eof();
    // The number of rows the command selects now.
    int RecordCount();

    // Moves to the first row, in key order, whose columns, named as "A;B",
    // equal the values (whole values, compared by the database; a null only
    // equals a null). Answers false and stays put when no row matches.
    bool Locate(const std::string& keyFields, const std::vector<Variant>& values);
    bool Locate(const std::string& keyFields, const Variant& value);
    // As Locate, but the time taken does not tell whether a row matched: one
    // row of the table is read either way, the first match or, where none
    // matches, a stand-in (the table's first row, which the data set may
    // leave out), and it becomes the current row. Answers whether a row
    // matched; false with no current row when the table is empty.
    bool LocateOrStandIn(const std::string& keyFields, const std::vector<Variant>& values);

    // Post writes only the changed columns: an UPDATE of the current row by
    // its key after Edit, an INSERT after Append, after which the new row,
    // read back with its key and defaults, is the current row. After Edit it
    // throws EDatabaseError, and writes nothing, when a column it changes no
    // longer holds the value read (another writer changed it) or the row is gone.
    void Edit();
    void Append();
    void Post();
    // As Post, but where Post after Edit throws because another writer
    // changed or removed the row, answers false and cancels the edit, so that
    // the caller can read the row again and decide anew.
    bool TryPost();
    // As Post, but writes only when the table's rows other than the one
    // written pass every test (all rows of the table, not only this data
    // set's; columns compared as Locate compares them). The database makes
    // the tests in the statement that writes, so no other writer comes
    // between them and the write. Answers false, and cancels the edit or
    // append, when a test fails.
    bool PostIf(const std::vector<TOtherRows>& tests);
    void Cancel();

    // Throws EDatabaseError naming the field when the data set has no such column.
    TField& FieldByName(const std::string& name);

private:
    friend class TField;
    friend class TADOConnection;
    const DbValue& ReadColumn(const TField& field);
    void WriteColumn(const TField& field, DbValue value);
    void ConnectionGone() { connection_ = nullptr; }

    void CheckActive(const char* operation) const;
    void CheckBrowseMode();
    void CheckTable(const char* operation) const;
    void BindFields(const std::vector<std::string>& columns);
    std::string FindKeyColumn();
    std::string Select(const std::string& where) const;
    void ReadFrom(const std::string& where, const std::vector<DbValue>& params);
    void Advance();
    void EnsureRead();
    void StopReading();
    std::string Matching(const std::string& keyFields, const std::vector<Variant>& values,
                         std::vector<DbValue>& params);
    const DbValue& CurrentKey() const;
    enum class PostOutcome { kWritten, kRowChanged, kRefused };
    PostOutcome Write(const std::vector<TOtherRows>& tests);
    PostOutcome PostEdit(const std::vector<TOtherRows>& tests);
    PostOutcome PostInsert(const std::vector<TOtherRows>& tests);
    std::string OtherRowsTests(const std::vector<TOtherRows>& tests, const DbValue* writtenKey,
                               std::vector<DbValue>& params);
    bool StillAsRead(const std::string& where, const std::vector<DbValue>& params);
    EDatabaseError RowChanged() const;
    std::vector<DbValue> ReadRowByKey(int64_t key);

    TADOConnection* connection_;
    std::string commandText_;
    std::string tableName_;
    TDataSetState state_ = dsInactive;
    std::vector<std::string> columns_;
    std::string keyColumn_;              // as the data set names it; "" when none
    std::unique_ptr<DbCursor> cursor_;   // while First/Next stream rows
    bool read_ = false;                  // a row was asked for since Open
    bool hasRow_ = false;                // row_ holds a row
    bool eof_ = true;
    std::vector<DbValue> row_;           // the current row
    std::vector<DbValue> buffer_;        // the row being edited or appended
    std::vector<bool> modified_;         // columns set since Edit/Append
    std::map<std::string, std::unique_ptr<TField>> fields_;  // by lower-case name
};

}  // namespace platform::db
