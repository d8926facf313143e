#include "ado_dataset.h"

#include <cctype>
#include <regex>

#include "backend.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> SplitKeys(const std::string& keyFields) {
    std::vector<std::string> keys;
    size_t start = 0;
    for (;;) {
        size_t end = keyFields.find(';', start);
        std::string key = keyFields.substr(start, end == std::string::npos ? end : end - start);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.erase(0, 1);
        if (!key.empty()) keys.push_back(key);
        if (end == std::string::npos) return keys;
        start = end + 1;
    }
}

// "[a b]" / "\"a\"" / "a" without its quotes.
std::string Unquote(const std::string& name) {
    if (name.size() >= 2 && (name.front() == '[' || name.front() == '"'))
        return name.substr(1, name.size() - 2);
    return name;
}

}  // namespace

TADODataSet::TADODataSet(TADOConnection& connection) : connection_(&connection) {
    connection.Attach(this);
}

TADODataSet::~TADODataSet() {
    if (connection_) connection_->Detach(this);
}

void TADODataSet::SetCommandText(const std::string& sql) {
    if (Active()) throw EDatabaseError("Cannot change the command text of an open data set");
    commandText_ = sql;
}

void TADODataSet::Open() {
    if (Active()) return;
    if (!connection_) throw EDatabaseError("Data set has no connection");
    if (commandText_.empty()) throw EDatabaseError("Cannot open a data set without command text");
    QueryResult result = connection_->Backend().Query(commandText_, {});
    columns_ = std::move(result.columns);
    rows_ = std::move(result.rows);
    current_ = 0;
    eof_ = rows_.empty();
    keyKnown_ = false;
    state_ = dsBrowse;
    BindFields(columns_);
}

void TADODataSet::Close() {
    state_ = dsInactive;
    columns_.clear();
    rows_.clear();
    buffer_.clear();
    modified_.clear();
    eof_ = true;
    for (auto& [name, field] : fields_) field->index_ = -1;
}

void TADODataSet::First() {
    CheckActive("First");
    CheckBrowseMode();
    current_ = 0;
    eof_ = rows_.empty();
}

void TADODataSet::Next() {
    CheckActive("Next");
    CheckBrowseMode();
    if (current_ + 1 < rows_.size()) ++current_;
    else eof_ = true;
}

bool TADODataSet::Eof() const { return !Active() || eof_; }

int TADODataSet::RecordCount() const {
    CheckActive("RecordCount");
    return static_cast<int>(rows_.size());
}

bool TADODataSet::Locate(const std::string& keyFields, const Variant& value) {
    return Locate(keyFields, std::vector<Variant>{value});
}

bool TADODataSet::Locate(const std::string& keyFields, const std::vector<Variant>& values) {
    CheckActive("Locate");
    CheckBrowseMode();
    std::vector<int> columns;
    for (const std::string& key : SplitKeys(keyFields)) columns.push_back(FieldByName(key).index_);
    if (columns.empty() || columns.size() != values.size())
        throw EDatabaseError("Locate on '" + keyFields + "' needs one value per field, got " +
                             std::to_string(values.size()));
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < columns.size() && match; ++k)
            match = values[k].Matches(rows_[r][columns[k]]);
        if (match) {
            current_ = r;
            eof_ = false;
            return true;
        }
    }
    return false;
}

void TADODataSet::Edit() {
    CheckActive("Edit");
    if (state_ != dsBrowse) return;
    if (rows_.empty() || eof_) throw EDatabaseError("Cannot edit: the data set has no current row");
    buffer_ = rows_[current_];
    modified_.assign(columns_.size(), false);
    state_ = dsEdit;
}

void TADODataSet::Append() {
    CheckActive("Append");
    CheckBrowseMode();
    buffer_.assign(columns_.size(), DbValue{});
    modified_.assign(columns_.size(), false);
    state_ = dsInsert;
}

void TADODataSet::Post() {
    CheckActive("Post");
    if (state_ == dsEdit) PostEdit();
    else if (state_ == dsInsert) PostInsert();
    else throw EDatabaseError("Cannot post: the data set is not in edit or insert mode");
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
    auto it = fields_.find(Lower(name));
    if (it == fields_.end())
        throw EDatabaseError("Field '" + name + "' not found in data set \"" + commandText_ + "\"");
    return *it->second;
}

const DbValue& TADODataSet::ReadColumn(const TField& field) const {
    static const DbValue kNull;
    CheckActive("read a field of");
    if (field.index_ < 0)
        throw EDatabaseError("Field '" + field.name_ + "' not found in data set \"" + commandText_ + "\"");
    if (state_ == dsEdit || state_ == dsInsert) return buffer_[field.index_];
    if (rows_.empty()) return kNull;
    return rows_[current_][field.index_];
}

void TADODataSet::WriteColumn(const TField& field, DbValue value) {
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Cannot set field '" + field.name_ +
                             "': the data set is not in edit or insert mode");
    if (field.index_ < 0)
        throw EDatabaseError("Field '" + field.name_ + "' not found in data set \"" + commandText_ + "\"");
    if (Lower(field.name_) == Lower(KeyColumn()))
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

void TADODataSet::BindFields(const std::vector<std::string>& columns) {
    for (auto& [name, field] : fields_) field->index_ = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        auto& field = fields_[Lower(columns[i])];
        if (!field) field = std::make_unique<TField>(*this, columns[i]);
        if (field->index_ < 0) field->index_ = static_cast<int>(i);
    }
}

std::string TADODataSet::TableName() const {
    static const std::regex from(
        R"(\bFROM\s+((?:\[[^\]]+\]|"[^"]+"|[A-Za-z_][\w$#@]*)(?:\s*\.\s*(?:\[[^\]]+\]|"[^"]+"|[A-Za-z_][\w$#@]*))*))",
        std::regex::icase);
    std::smatch m;
    if (!std::regex_search(commandText_, m, from))
        throw EDatabaseError("Cannot tell which table to write: no FROM clause in \"" + commandText_ + "\"");
    static const std::regex part(R"(\[[^\]]+\]|"[^"]+"|[A-Za-z_][\w$#@]*)");
    const std::string names = m[1].str();
    std::string last;
    for (std::sregex_iterator it(names.begin(), names.end(), part), end; it != end; ++it)
        last = it->str();
    return Unquote(last);
}

// "" when the table has no auto-increment key among the data set's columns.
std::string TADODataSet::KeyColumn() {
    if (!keyKnown_) {
        keyColumn_ = connection_->Backend().AutoIncrementColumn(TableName());
        keyKnown_ = true;
    }
    for (const std::string& c : columns_)
        if (!keyColumn_.empty() && Lower(c) == Lower(keyColumn_)) return c;
    return "";
}

void TADODataSet::PostEdit() {
    DbBackend& db = connection_->Backend();
    std::string sets;
    std::vector<DbValue> params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!modified_[i]) continue;
        sets += (sets.empty() ? "" : ", ") + db.QuoteName(columns_[i]) + " = ?";
        params.push_back(buffer_[i]);
    }
    if (!sets.empty()) {
        const std::string key = KeyColumn();
        const std::string table = TableName();
        if (key.empty())
            throw EDatabaseError("Cannot update table '" + table +
                                 "': the data set holds no auto-increment key column");
        const DbValue& keyValue = rows_[current_][FieldByName(key).index_];
        if (DbIsNull(keyValue)) throw EDatabaseError("Cannot update table '" + table + "': the row has no key");
        params.push_back(keyValue);
        const std::string sql = "UPDATE " + db.QuoteName(table) + " SET " + sets + " WHERE " +
                                db.QuoteName(key) + " = ?";
        if (db.Execute(sql, params) == 0)
            throw EDatabaseError("Cannot update table '" + table + "': no row has " + key + " = " +
                                 DbToString(keyValue));
    }
    rows_[current_] = buffer_;
}

void TADODataSet::PostInsert() {
    DbBackend& db = connection_->Backend();
    const std::string table = TableName();
    std::string names, marks;
    std::vector<DbValue> params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!modified_[i]) continue;
        names += (names.empty() ? "" : ", ") + db.QuoteName(columns_[i]);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(buffer_[i]);
    }
    const std::string sql = names.empty()
        ? "INSERT INTO " + db.QuoteName(table) + " DEFAULT VALUES"
        : "INSERT INTO " + db.QuoteName(table) + " (" + names + ") VALUES (" + marks + ")";
    const int64_t newKey = db.Insert(sql, params);
    std::vector<DbValue> row = KeyColumn().empty() ? buffer_ : ReadRowByKey(newKey);
    rows_.push_back(std::move(row));
    current_ = rows_.size() - 1;
    eof_ = false;
}

// The row as the database now holds it, in this data set's column order.
std::vector<DbValue> TADODataSet::ReadRowByKey(int64_t key) {
    DbBackend& db = connection_->Backend();
    const std::string keyName = KeyColumn();
    QueryResult result = db.Query("SELECT * FROM " + db.QuoteName(TableName()) + " WHERE " +
                                      db.QuoteName(keyName) + " = ?", {DbValue{key}});
    std::vector<DbValue> row = buffer_;
    row[FieldByName(keyName).index_] = key;
    if (result.rows.empty()) return row;
    for (size_t c = 0; c < result.columns.size(); ++c) {
        auto it = fields_.find(Lower(result.columns[c]));
        if (it != fields_.end() && it->second->index_ >= 0) row[it->second->index_] = result.rows[0][c];
    }
    return row;
}
