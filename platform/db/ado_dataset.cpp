#include "ado_dataset.h"

#include "ascii_case.h"
#include "blanks.h"

using namespace platform::sysutils;

namespace platform::db {

namespace {

std::vector<std::string> SplitKeys(const std::string& keyFields) {
    std::vector<std::string> keys;
    size_t start = 0;
    for (;;) {
        size_t end = keyFields.find(';', start);
        std::string key(Trim(keyFields.substr(start, end == std::string::npos ? end : end - start)));
        if (!key.empty()) keys.push_back(key);
        if (end == std::string::npos) return keys;
        start = end + 1;
    }
}

}  // namespace

TADODataSet::TADODataSet(TADOConnection& connection) : connection_(&connection) {
    connection.Attach(this);
}

TADODataSet::~TADODataSet() {
    Close();
    if (connection_) connection_->Detach(this);
}

void TADODataSet::SetCommandText(const std::string& sql) {
    if (Active()) throw EDatabaseError("Cannot change the command text of an open data set");
    commandText_ = sql;
}

void TADODataSet::SetTableName(const std::string& table) {
    if (Active()) throw EDatabaseError("Cannot change the table of an open data set");
    tableName_ = table;
}

void TADODataSet::Open() {
    if (Active()) return;
    if (!connection_) throw EDatabaseError("Data set has no connection");
    if (commandText_.empty()) throw EDatabaseError("Cannot open a data set without command text");
    // Only the columns for now: most callers search before they read a row.
    connection_->StopReading();
    std::unique_ptr<DbCursor> shape = connection_->Backend().Select(Select("1 = 0"), {});
    columns_ = shape->Columns();
    shape.reset();
    BindFields(columns_);
    keyColumn_ = FindKeyColumn();
    read_ = hasRow_ = false;
    eof_ = true;
    state_ = dsBrowse;
}

void TADODataSet::Close() {
    cursor_.reset();
    state_ = dsInactive;
    columns_.clear();
    keyColumn_.clear();
    row_.clear();
    buffer_.clear();
    modified_.clear();
    read_ = hasRow_ = false;
    eof_ = true;
    for (auto& [name, field] : fields_) field->index_ = -1;
}

void TADODataSet::First() {
    CheckActive("First");
    CheckBrowseMode();
    hasRow_ = false;
    ReadFrom("", {});
}

void TADODataSet::Next() {
    CheckActive("Next");
    CheckBrowseMode();
    EnsureRead();
    if (eof_) return;
    if (cursor_) {
        Advance();
        return;
    }
    // The current row came from a search or a post: go on after its key.
    if (keyColumn_.empty())
        throw EDatabaseError("Cannot move on from a located row: table '" + tableName_ + "' has no key column");
    ReadFrom(connection_->Backend().QuoteName(keyColumn_) + " > ?", {CurrentKey()});
}

bool TADODataSet::Eof() {
    if (!Active()) return true;
    EnsureRead();
    return eof_;
}

int TADODataSet::RecordCount() {
    CheckActive("RecordCount");
    connection_->StopReading();
    QueryResult count = connection_->Backend().Query("SELECT COUNT(*) FROM (" + commandText_ + ") AS ds", {});
    return count.rows.empty() ? 0 : static_cast<int>(DbToInteger(count.rows[0].at(0)));
}

bool TADODataSet::Locate(const std::string& keyFields, const Variant& value) {
    return Locate(keyFields, std::vector<Variant>{value});
}

bool TADODataSet::Locate(const std::string& keyFields, const std::vector<Variant>& values) {
    CheckActive("Locate");
    CheckBrowseMode();
    const std::vector<std::string> keys = SplitKeys(keyFields);
    if (keys.empty() || keys.size() != values.size())
        throw EDatabaseError("Locate on '" + keyFields + "' needs one value per field, got " +
                             std::to_string(values.size()));
    DbBackend& db = connection_->Backend();
    std::string where;
    std::vector<DbValue> params;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string column = db.QuoteName(columns_[FieldByName(keys[k]).index_]);
        where += (k == 0 ? "" : " AND ") + column;
        if (values[k].IsNull()) {
            where += " IS NULL";
        } else {
            where += " = ?";
            params.push_back(values[k].ToDbValue());
        }
    }
    connection_->StopReading();
    std::unique_ptr<DbCursor> found = db.Select(Select(where), params);
    std::vector<DbValue> row;
    if (!found->Fetch(row)) return false;
    row_ = std::move(row);
    read_ = hasRow_ = true;
    eof_ = false;
    return true;
}

void TADODataSet::Edit() {
    CheckActive("Edit");
    if (state_ != dsBrowse) return;
    EnsureRead();
    if (!hasRow_ || eof_) throw EDatabaseError("Cannot edit: the data set has no current row");
    CheckTable("edit");
    buffer_ = row_;
    modified_.assign(columns_.size(), false);
    state_ = dsEdit;
}

void TADODataSet::Append() {
    CheckActive("Append");
    CheckBrowseMode();
    CheckTable("append to");
    buffer_.assign(columns_.size(), DbValue{});
    modified_.assign(columns_.size(), false);
    state_ = dsInsert;
}

void TADODataSet::Post() {
    CheckActive("Post");
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Cannot post: the data set is not in edit or insert mode");
    connection_->StopReading();
    if (state_ == dsEdit) PostEdit();
    else PostInsert();
    state_ = dsBrowse;
    buffer_.clear();
    modified_.clear();
}

void TADODataSet::Cancel() {
    if (state_ == dsEdit || state_ == dsInsert) state_ = dsBrowse;
    buffer_.clear();
    modified_.clear();
}

TField& TADODataSet::FieldByName(const std::string& name) {
    auto it = fields_.find(LowerCase(name));
    if (it == fields_.end() || (Active() && it->second->index_ < 0))
        throw EDatabaseError("Field '" + name + "' not found in data set \"" + commandText_ + "\"");
    return *it->second;
}

const DbValue& TADODataSet::ReadColumn(const TField& field) {
    static const DbValue kNull;
    CheckActive("read a field of");
    if (field.index_ < 0)
        throw EDatabaseError("Field '" + field.name_ + "' not found in data set \"" + commandText_ + "\"");
    if (state_ == dsEdit || state_ == dsInsert) return buffer_[field.index_];
    EnsureRead();
    if (!hasRow_) return kNull;
    return row_[field.index_];
}

void TADODataSet::WriteColumn(const TField& field, DbValue value) {
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Cannot set field '" + field.name_ +
                             "': the data set is not in edit or insert mode");
    if (field.index_ < 0)
        throw EDatabaseError("Field '" + field.name_ + "' not found in data set \"" + commandText_ + "\"");
    if (!keyColumn_.empty() && LowerCase(field.name_) == LowerCase(keyColumn_))
        throw EDatabaseError("Field '" + field.name_ + "' cannot be modified: the database sets it");
    buffer_[field.index_] = std::move(value);
    modified_[field.index_] = true;
}

void TADODataSet::CheckActive(const char* operation) const {
    if (!Active())
        throw EDatabaseError(std::string("Cannot ") + operation + " a closed data set (\"" +
                             commandText_ + "\")");
}

void TADODataSet::CheckBrowseMode() {
    if (state_ == dsEdit || state_ == dsInsert) Post();
}

void TADODataSet::CheckTable(const char* operation) const {
    if (tableName_.empty())
        throw EDatabaseError(std::string("Cannot ") + operation + " the data set \"" + commandText_ +
                             "\": it names no table to write");
}

void TADODataSet::BindFields(const std::vector<std::string>& columns) {
    for (auto& [name, field] : fields_) field->index_ = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        auto& field = fields_[LowerCase(columns[i])];
        if (!field) field = std::make_unique<TField>(*this, columns[i]);
        if (field->index_ < 0) field->index_ = static_cast<int>(i);
    }
}

// The table's auto-increment key as this data set's columns name it; "" when
// the data set has no table or does not select its key.
std::string TADODataSet::FindKeyColumn() {
    if (tableName_.empty()) return "";
    const std::string key = LowerCase(connection_->KeyColumnOf(tableName_));
    for (const std::string& c : columns_)
        if (!key.empty() && LowerCase(c) == key) return c;
    return "";
}

// The command's rows that meet `where`, in key order. The command stays a
// whole inner query, so no part of its text is ever taken apart.
std::string TADODataSet::Select(const std::string& where) const {
    std::string sql = "SELECT * FROM (" + commandText_ + ") AS ds";
    if (!where.empty()) sql += " WHERE " + where;
    if (!keyColumn_.empty()) sql += " ORDER BY " + connection_->Backend().QuoteName(keyColumn_);
    return sql;
}

// Starts streaming the rows that meet `where`; the first becomes current.
void TADODataSet::ReadFrom(const std::string& where, const std::vector<DbValue>& params) {
    connection_->StopReading();
    cursor_ = connection_->Backend().Select(Select(where), params);
    read_ = true;
    Advance();
}

void TADODataSet::Advance() {
    std::vector<DbValue> row;
    if (cursor_ && cursor_->Fetch(row)) {
        row_ = std::move(row);
        hasRow_ = true;
        eof_ = false;
        return;
    }
    cursor_.reset();  // the last row read stays current, as at the end of a walk
    eof_ = true;
}

void TADODataSet::EnsureRead() {
    if (read_) return;
    hasRow_ = false;
    ReadFrom("", {});
}

// Ends a walk before another statement runs on the connection: drivers may
// allow one open result only, and SQLite's write lock cannot be taken over a
// read that is still open. The current row stays; Next goes on after its key.
void TADODataSet::StopReading() { cursor_.reset(); }

const DbValue& TADODataSet::CurrentKey() const {
    const DbValue& key = row_.at(static_cast<size_t>(fields_.at(LowerCase(keyColumn_))->index_));
    if (DbIsNull(key)) throw EDatabaseError("Cannot find the row again in table '" + tableName_ + "': it has no key");
    return key;
}

// The row is written only where it still holds, in every column the edit
// changes, what was read: of two edits read from one state, the later fails
// rather than silently undo the earlier.
void TADODataSet::PostEdit() {
    DbBackend& db = connection_->Backend();
    std::string sets, unchanged;
    std::vector<DbValue> params, originals;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!modified_[i]) continue;
        const std::string column = db.QuoteName(columns_[i]);
        sets += (sets.empty() ? "" : ", ") + column + " = ?";
        params.push_back(buffer_[i]);
        unchanged += " AND " + db.SameValue(column, row_[i], originals);
    }
    if (!sets.empty()) {
        if (keyColumn_.empty())
            throw EDatabaseError("Cannot update table '" + tableName_ +
                                 "': the data set holds no auto-increment key column");
        const DbValue& keyValue = CurrentKey();
        params.push_back(keyValue);
        params.insert(params.end(), originals.begin(), originals.end());
        const std::string sql = "UPDATE " + db.QuoteName(tableName_) + " SET " + sets + " WHERE " +
                                db.QuoteName(keyColumn_) + " = ?" + unchanged;
        if (db.Execute(sql, params) == 0)
            throw EDatabaseError("Cannot update table '" + tableName_ + "': no row has " + keyColumn_ + " = " +
                                 DbToString(keyValue) + " with the values read; another writer changed or "
                                 "removed it since. Read it again and repeat the change.");
    }
    row_ = buffer_;
}

void TADODataSet::PostInsert() {
    DbBackend& db = connection_->Backend();
    std::string names, marks;
    std::vector<DbValue> params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!modified_[i]) continue;
        names += (names.empty() ? "" : ", ") + db.QuoteName(columns_[i]);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(buffer_[i]);
    }
    const std::string sql = names.empty()
        ? "INSERT INTO " + db.QuoteName(tableName_) + " DEFAULT VALUES"
        : "INSERT INTO " + db.QuoteName(tableName_) + " (" + names + ") VALUES (" + marks + ")";
    const int64_t newKey = db.Insert(sql, params);
    row_ = keyColumn_.empty() ? buffer_ : ReadRowByKey(newKey);
    read_ = hasRow_ = true;
    eof_ = false;
}

// The row as the database now holds it, in this data set's column order.
std::vector<DbValue> TADODataSet::ReadRowByKey(int64_t key) {
    DbBackend& db = connection_->Backend();
    QueryResult result = db.Query("SELECT * FROM " + db.QuoteName(tableName_) + " WHERE " +
                                      db.QuoteName(keyColumn_) + " = ?", {DbValue{key}});
    std::vector<DbValue> row = buffer_;
    row[fields_.at(LowerCase(keyColumn_))->index_] = key;
    if (result.rows.empty()) return row;
    for (size_t c = 0; c < result.columns.size(); ++c) {
        auto it = fields_.find(LowerCase(result.columns[c]));
        if (it != fields_.end() && it->second->index_ >= 0) row[it->second->index_] = result.rows[0][c];
    }
    return row;
}

}  // namespace platform::db
