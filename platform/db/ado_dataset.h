// The rows of one SELECT on a TADOConnection, read whole when opened (so the
// record count is exact), walked with a cursor, searched with Locate, and
// changed one row at a time with Edit/Append and Post.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado_connection.h"
#include "db_value.h"
#include "field.h"

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TADODataSet {
public:
    explicit TADODataSet(TADOConnection& connection);
    explicit TADODataSet(TADOConnection* connection) : TADODataSet(*connection) {}
    ~TADODataSet();
    TADODataSet(const TADODataSet&) = delete;
    TADODataSet& operator=(const TADODataSet&) = delete;

    const std::string& CommandText() const { return commandText_; }
    // Throws when the data set is open.
    void SetCommandText(const std::string& sql);

    // Opens the connection first when it is closed. Throws EDatabaseError.
    void Open();
    // Drops the rows and any change not posted.
    void Close();
    bool Active() const { return state_ != dsInactive; }
    TDataSetState State() const { return state_; }

    // Moving posts a pending Edit/Append first.
    void First();
    void Next();
    bool Eof() const;
    int RecordCount() const;

    // Moves to the first row whose columns, named as "A;B", equal the values
    // (whole values, case-sensitive; a null column only equals a null).
    // Answers false and stays put when no row matches.
    bool Locate(const std::string& keyFields, const std::vector<Variant>& values);
    bool Locate(const std::string& keyFields, const Variant& value);

    // Post writes only the changed columns: an UPDATE keyed by the table's
    // auto-increment key after Edit, an INSERT after Append, after which the
    // new row, read back with its key and defaults, is the current row.
    void Edit();
    void Append();
    void Post();
    void Cancel();

    // Throws EDatabaseError naming the field when the data set has no such column.
    TField& FieldByName(const std::string& name);

private:
    friend class TField;
    friend class TADOConnection;
    const DbValue& ReadColumn(const TField& field) const;
    void WriteColumn(const TField& field, DbValue value);
    void ConnectionGone() { connection_ = nullptr; }

    void CheckActive(const char* operation) const;
    void CheckBrowseMode();
    void BindFields(const std::vector<std::string>& columns);
    std::string TableName() const;
    std::string KeyColumn();
    void PostEdit();
    void PostInsert();
    std::vector<DbValue> ReadRowByKey(int64_t key);

    TADOConnection* connection_;
    std::string commandText_;
    TDataSetState state_ = dsInactive;
    std::vector<std::string> columns_;
    std::vector<std::vector<DbValue>> rows_;
    size_t current_ = 0;
    bool eof_ = true;
    std::vector<DbValue> buffer_;     // the row being edited or appended
    std::vector<bool> modified_;      // columns set since Edit/Append
    std::string keyColumn_;           // cached per open
    bool keyKnown_ = false;
    std::map<std::string, std::unique_ptr<TField>> fields_;  // by lower-case name
};
