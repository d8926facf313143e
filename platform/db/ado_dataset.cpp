/*
 * Implements a browsable, editable data set whose command text is always wrapped as an inner
 * query, "SELECT * FROM (...) AS ds". Open reads only the column shape and binds fields by
 * lower-cased name; rows are then fetched lazily through a cursor on the first read, and a search
 * replaces the cursor with a single fetched row. Edits and appends are buffered per column and
 * written by Post, which updates by the auto-increment key only where the changed columns still
 * hold what was read. Before any statement the connection stops every data set's cursor, so a walk
 * never overlaps another statement.
 */
#include "ado_dataset.h"

#include "ascii_case.h"
#include "blanks.h"

#include <limits>

using namespace platform::sysutils;

namespace platform::db {

namespace {

// Splits on ';', trims each part and drops the empty ones: " A ; ;B" gives {"A", "B"}.
std::vector<std::string> SplitKeys(const std::string& keyFields) {
    std::vector<std::string> keys;
    size_t start = 0;
    for (;;) {
        size_t end = keyFields.find(';', start);
        // When no ';' is left, npos as the length takes the rest of the string.
        std::string key(Trim(keyFields.substr(start, end == std::string::npos ? end : end - start)));
        if (!key.empty()) keys.push_back(key);
        if (end == std::string::npos) return keys;
        start = end + 1;
    }
}

}  // namespace

TADODataSet::TADODataSet(TADOConnection& connection) : connection_(&connection) {
    // Registering lets the connection close this data set or stop its cursor; the destructor
    // removes it again.
    connection.Attach(this);
}

TADODataSet::~TADODataSet() {
    Close();
    // Only a data set still tied to a connection removes itself from that connection's list.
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
    // "1 = 0" matches no row, so this yields the column names without reading data. keyColumn_ is
    // still empty here, so no ORDER BY is added either.
    std::unique_ptr<DbCursor> shape = connection_->Backend().Select(Select("1 = 0"), {});
    columns_ = shape->Columns();
    shape.reset();
    BindFields(columns_);
    keyColumn_ = FindKeyColumn();
    // Nothing is read yet: with read_ false, the first Eof, Next or field read starts the walk
    // through EnsureRead.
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
    // Fields outlive a close, unbound, so the references callers hold stay valid but fail until
    // the next Open binds them again.
    for (auto& [name, field] : fields_) field->index_ = -1;
}

void TADODataSet::First() {
    CheckActive("First");
    CheckBrowseMode();
    // Cleared so that an empty result leaves no stale current row.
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
    // Without a cursor, the walk restarts at key > current key; Select orders by key, so this
    // yields the next row.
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
    // Counts every row the command returns, whatever the current search, by wrapping the command
    // as a derived table.
    QueryResult count = connection_->Backend().Query("SELECT COUNT(*) FROM (" + commandText_ + ") AS ds", {});
    return count.rows.empty() ? 0 : static_cast<int>(DbToInteger(count.rows[0].at(0)));
}

bool TADODataSet::Locate(const std::string& keyFields, const Variant& value) {
    return Locate(keyFields, std::vector<Variant>{value});
}

bool TADODataSet::Locate(const std::string& keyFields, const std::vector<Variant>& values) {
    CheckActive("Locate");
    CheckBrowseMode();
    std::vector<DbValue> params;
    const std::string where = Matching(keyFields, values, params);
    connection_->StopReading();
    std::unique_ptr<DbCursor> found = connection_->Backend().Select(Select(where), params);
    std::vector<DbValue> row;
    // A failed search keeps the current row, but the walk's cursor is already gone, so Next goes
    // on after that row's key.
    if (!found->Fetch(row)) return false;
    row_ = std::move(row);
    read_ = hasRow_ = true;
    eof_ = false;
    return true;
}

bool TADODataSet::LocateOrStandIn(const std::string& keyFields, const std::vector<Variant>& values) {
    CheckActive("Locate");
    CheckBrowseMode();
    if (keyColumn_.empty())
        throw EDatabaseError("Cannot search table '" + tableName_ + "' for a stand-in row: the data set \"" +
                             commandText_ + "\" holds no auto-increment key column");
    DbBackend& db = connection_->Backend();
    const std::string key = db.QuoteName(keyColumn_);
    std::vector<DbValue> matchParams;
    const std::string where = Matching(keyFields, values, matchParams);
    const std::string firstMatch = "(SELECT MIN(" + key + ") FROM (" + commandText_ + ") AS ds WHERE " + where + ")";
    // Parameters follow the ? marks in order: the match in the column list, the match again in
    // WHERE, then the fallback key.
    std::vector<DbValue> params = matchParams;
    params.insert(params.end(), matchParams.begin(), matchParams.end());
    params.push_back(std::numeric_limits<int64_t>::min());
    std::string columns;
    for (const std::string& c : columns_) columns += db.QuoteName(c) + ", ";
    // One statement, so the row read is the match as the search saw it; the
    // match's key rides along as a last column, null where none matched.
    connection_->StopReading();
    std::unique_ptr<DbCursor> found = db.Select("SELECT " + columns + firstMatch + " FROM " + db.QuoteName(tableName_) +
                                                    " WHERE " + key + " >= COALESCE(" + firstMatch + ", ?) ORDER BY " + key,
                                                params);
    std::vector<DbValue> row;
    hasRow_ = found->Fetch(row);
    read_ = true;
    eof_ = !hasRow_;
    if (!hasRow_) return false;
    const bool matched = !DbIsNull(row.back());
    row.pop_back();
    row_ = std::move(row);
    return matched;
}

void TADODataSet::Edit() {
    CheckActive("Edit");
    // Calling Edit again in edit or insert mode keeps the pending buffer.
    if (state_ != dsBrowse) return;
    EnsureRead();
    if (!hasRow_ || eof_) throw EDatabaseError("Cannot edit: the data set has no current row");
    CheckTable("edit");
    // The buffer starts as the row read; row_ keeps the original values that PostEdit compares
    // against.
    buffer_ = row_;
    modified_.assign(columns_.size(), false);
    state_ = dsEdit;
}

void TADODataSet::Append() {
    CheckActive("Append");
    CheckBrowseMode();
    CheckTable("append to");
    // An appended row starts all null, and only the columns set through WriteColumn are sent, so
    // the database supplies defaults for the rest.
    buffer_.assign(columns_.size(), DbValue{});
    modified_.assign(columns_.size(), false);
    state_ = dsInsert;
}

void TADODataSet::Post() {
    // A post that wrote nothing throws and leaves edit or insert mode in place, so the caller can
    // read again or Cancel.
    if (Write({}) != PostOutcome::kWritten) throw RowChanged();
}

bool TADODataSet::TryPost() {
    if (Write({}) == PostOutcome::kWritten) return true;
    // On a conflict TryPost drops the pending changes and returns false instead of throwing.
    Cancel();
    return false;
}

bool TADODataSet::PostIf(const std::vector<TOtherRows>& tests) {
    const PostOutcome outcome = Write(tests);
    // A conflict with another writer still throws; only a failed test returns false, after
    // cancelling.
    if (outcome == PostOutcome::kRowChanged) throw RowChanged();
    if (outcome == PostOutcome::kWritten) return true;
    Cancel();
    return false;
}

void TADODataSet::Cancel() {
    // Edits touch only the buffer, never row_, so after a cancel the row as read stays current.
    if (state_ == dsEdit || state_ == dsInsert) state_ = dsBrowse;
    buffer_.clear();
    modified_.clear();
}

TField& TADODataSet::FieldByName(const std::string& name) {
    // Names match without regard to case; a field known from an earlier open but absent now counts
    // as missing while the data set is open.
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
    // In edit or insert mode reads see the pending buffer, not the stored row.
    if (state_ == dsEdit || state_ == dsInsert) return buffer_[field.index_];
    EnsureRead();
    // An empty result reads as null for every field rather than throwing.
    if (!hasRow_) return kNull;
    return row_[field.index_];
}

void TADODataSet::WriteColumn(const TField& field, DbValue value) {
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Cannot set field '" + field.name_ +
                             "': the data set is not in edit or insert mode");
    if (field.index_ < 0)
        throw EDatabaseError("Field '" + field.name_ + "' not found in data set \"" + commandText_ + "\"");
    // The auto-increment key is refused, since PostEdit finds the row by it and an insert leaves
    // it to the database.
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
    // Moving or searching with pending changes posts them first, which may throw RowChanged.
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
        // When two columns share a lower-cased name, the first one keeps the field.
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
    // Ordering by key gives the walk a stable order, which Next relies on to go on after a located
    // row.
    if (!keyColumn_.empty()) sql += " ORDER BY " + connection_->Backend().QuoteName(keyColumn_);
    return sql;
}

// Starts streaming the rows that meet `where`; the first becomes current.
void TADODataSet::ReadFrom(const std::string& where, const std::vector<DbValue>& params) {
    connection_->StopReading();
    cursor_ = connection_->Backend().Select(Select(where), params);
    read_ = true;
    // Advance makes the first row current; on an empty result, hasRow_ stays as the caller set it.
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

// "A = ? AND B IS NULL" for the named columns, binding the values that are
// not null: the one comparison of every search, made by the database.
std::string TADODataSet::Matching(const std::string& keyFields, const std::vector<Variant>& values,
                                  std::vector<DbValue>& params) {
    const std::vector<std::string> keys = SplitKeys(keyFields);
    if (keys.empty() || keys.size() != values.size())
        throw EDatabaseError("A search on '" + keyFields + "' needs one value per field, got " +
                             std::to_string(values.size()));
    std::string where;
    for (size_t k = 0; k < keys.size(); ++k) {
        where += (k == 0 ? "" : " AND ") + connection_->Backend().QuoteName(columns_[FieldByName(keys[k]).index_]);
        // A null is tested with IS NULL, since "= ?" bound to a null never matches.
        if (values[k].IsNull()) {
            where += " IS NULL";
        } else {
            where += " = ?";
            params.push_back(values[k].ToDbValue());
        }
    }
    return where;
}

const DbValue& TADODataSet::CurrentKey() const {
    // The key is read from row_, the row as read or last written, not from the edit buffer.
    const DbValue& key = row_.at(static_cast<size_t>(fields_.at(LowerCase(keyColumn_))->index_));
    if (DbIsNull(key)) throw EDatabaseError("Cannot find the row again in table '" + tableName_ + "': it has no key");
    return key;
}

// Leaves the data set in edit or insert mode unless the row was written.
TADODataSet::PostOutcome TADODataSet::Write(const std::vector<TOtherRows>& tests) {
    CheckActive("Post");
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Cannot post: the data set is not in edit or insert mode");
    connection_->StopReading();
    const PostOutcome outcome = state_ == dsEdit ? PostEdit(tests) : PostInsert(tests);
    if (outcome == PostOutcome::kWritten) {
        state_ = dsBrowse;
        buffer_.clear();
        modified_.clear();
    }
    return outcome;
}

// The row is written only where it still holds, in every column the edit
// changes, what was read: of two edits read from one state, the later fails
// rather than silently undo the earlier.
TADODataSet::PostOutcome TADODataSet::PostEdit(const std::vector<TOtherRows>& tests) {
    DbBackend& db = connection_->Backend();
    std::string sets, unchanged;
    std::vector<DbValue> params, originals;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // Only changed columns are written and compared, so another writer's change to a different
        // column stands.
        if (!modified_[i]) continue;
        const std::string column = db.QuoteName(columns_[i]);
        sets += (sets.empty() ? "" : ", ") + column + " = ?";
        params.push_back(buffer_[i]);
        // Each changed column adds a test against its value as read, built by the backend, with
        // its parameters going to originals.
        unchanged += " AND " + db.SameValue(column, row_[i], originals);
    }
    // With nothing changed, no statement runs and the post succeeds.
    if (!sets.empty()) {
        if (keyColumn_.empty())
            throw EDatabaseError("Cannot update table '" + tableName_ +
                                 "': the data set holds no auto-increment key column");
        const DbValue& keyValue = CurrentKey();
        const std::string asRead = db.QuoteName(keyColumn_) + " = ?" + unchanged;
        // The key goes first because asRead begins with the key's mark, ahead of the tests on
        // unchanged values.
        originals.insert(originals.begin(), keyValue);
        std::vector<DbValue> testParams;
        const std::string tested = tests.empty() ? "" : " AND " + OtherRowsTests(tests, &keyValue, testParams);
        // Parameter order follows the statement: the SET values, then the key and the values as
        // read, then the tests.
        params.insert(params.end(), originals.begin(), originals.end());
        params.insert(params.end(), testParams.begin(), testParams.end());
        const std::string sql = "UPDATE " + db.QuoteName(tableName_) + " SET " + sets + " WHERE " + asRead + tested;
        if (db.Execute(sql, params) == 0)
            return !tests.empty() && StillAsRead(asRead, originals) ? PostOutcome::kRefused : PostOutcome::kRowChanged;
    }
    row_ = buffer_;
    return PostOutcome::kWritten;
}

TADODataSet::PostOutcome TADODataSet::PostInsert(const std::vector<TOtherRows>& tests) {
    DbBackend& db = connection_->Backend();
    std::string names, marks;
    std::vector<DbValue> params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!modified_[i]) continue;
        names += (names.empty() ? "" : ", ") + db.QuoteName(columns_[i]);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(buffer_[i]);
    }
    const std::string into = "INSERT INTO " + db.QuoteName(tableName_);
    std::string sql;
    if (!tests.empty()) {
        if (names.empty())
            throw EDatabaseError("Cannot append to table '" + tableName_ + "' on a test of its rows: no column is set");
        // INSERT ... SELECT with a WHERE writes the row only if every test holds; the tests'
        // parameters follow the values, and there is no key yet to leave out.
        sql = into + " (" + names + ") SELECT " + marks + " WHERE " + OtherRowsTests(tests, nullptr, params);
    } else {
        // With no column set, DEFAULT VALUES inserts a row of defaults.
        sql = names.empty() ? into + " DEFAULT VALUES" : into + " (" + names + ") VALUES (" + marks + ")";
    }
    const std::optional<int64_t> newKey = db.Insert(sql, params);
    if (!newKey) {
        // No new key with tests means a test failed; without tests it is an error.
        if (!tests.empty()) return PostOutcome::kRefused;
        throw EDatabaseError("Cannot append to table '" + tableName_ + "': the database stored no row");
    }
    // With a key, the row is read back so that defaults and values set by the database show;
    // without one, the buffer stands as written.
    row_ = keyColumn_.empty() ? buffer_ : ReadRowByKey(*newKey);
    read_ = hasRow_ = true;
    eof_ = false;
    return PostOutcome::kWritten;
}

// "[NOT] EXISTS (...) AND ..." over the table's rows that match each test,
// leaving out the row being written when it has a key.
std::string TADODataSet::OtherRowsTests(const std::vector<TOtherRows>& tests, const DbValue* writtenKey,
                                        std::vector<DbValue>& params) {
    DbBackend& db = connection_->Backend();
    std::string all;
    for (const TOtherRows& test : tests) {
        std::string where = Matching(test.keyFields, test.values, params);
        if (writtenKey) {
            where += " AND " + db.QuoteName(keyColumn_) + " <> ?";
            params.push_back(*writtenKey);
        }
        all += std::string(all.empty() ? "" : " AND ") + (test.mustExist ? "" : "NOT ") + "EXISTS (SELECT 1 FROM " +
               db.LockedForWrite(db.QuoteName(tableName_)) + " WHERE " + where + ")";
    }
    return all;
}

// Whether the row still holds what was read, when a conditional post wrote
// nothing: its test failed if so, another writer came first if not.
bool TADODataSet::StillAsRead(const std::string& where, const std::vector<DbValue>& params) {
    DbBackend& db = connection_->Backend();
    // Reuses the UPDATE's condition on the key and the values as read, with the same parameters,
    // but without the tests.
    return !db.Query("SELECT 1 FROM " + db.QuoteName(tableName_) + " WHERE " + where, params).rows.empty();
}

EDatabaseError TADODataSet::RowChanged() const {
    return EDatabaseError("Cannot update table '" + tableName_ + "': no row has " + keyColumn_ + " = " +
                          DbToString(CurrentKey()) + " with the values read; another writer changed or "
                          "removed it since. Read it again and repeat the change.");
}

// The row as the database now holds it, in this data set's column order.
std::vector<DbValue> TADODataSet::ReadRowByKey(int64_t key) {
    DbBackend& db = connection_->Backend();
    QueryResult result = db.Query("SELECT * FROM " + db.QuoteName(tableName_) + " WHERE " +
                                      db.QuoteName(keyColumn_) + " = ?", {DbValue{key}});
    std::vector<DbValue> row = buffer_;
    // The new key is set even when the row cannot be read back, so CurrentKey still finds it.
    row[fields_.at(LowerCase(keyColumn_))->index_] = key;
    if (result.rows.empty()) return row;
    for (size_t c = 0; c < result.columns.size(); ++c) {
        auto it = fields_.find(LowerCase(result.columns[c]));
        // Columns are mapped by name, since the table's column order may differ from the
        // command's; table columns the data set lacks are ignored.
        if (it != fields_.end() && it->second->index_ >= 0) row[it->second->index_] = result.rows[0][c];
    }
    return row;
}

}  // namespace platform::db
