/*
 * Owns the backend behind an ADO-style connection and keeps a list of the data sets built on it,
 * opening lazily on first use. Open maps the connection string to ODBC or an SQLite file. Close
 * closes every attached data set and drops the per-connection cache of key columns, and the
 * destructor also tells each data set that its connection is gone.
 */
#include "ado_connection.h"

#include <algorithm>

#include "ado_dataset.h"
#include "connection_string.h"
#include "odbc_backend.h"
#include "sqlite_backend.h"

namespace platform::db {

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() {
    for (TADODataSet* ds : dataSets_) {
        ds->Close();
        ds->ConnectionGone();
    }
}

void TADOConnection::SetConnectionString(const std::string& value) {
    Close();
    connectionString_ = value;
}

void TADOConnection::Open() {
    // Opening an open connection does nothing, so Backend can call Open on every use.
    if (backend_) return;
    DatabaseTarget target = MapConnectionString(connectionString_);
    if (target.kind == DatabaseTarget::kOdbc) {
        backend_ = OpenOdbcBackend(target, timeouts_);
        return;
    }
    // Only cmRead gives a read-only SQLite open; every other mode, cmUnknown included, serves.
    const SqliteAccess access = mode_ == cmRead ? SqliteAccess::kExamine : SqliteAccess::kServe;
    backend_ = OpenSqliteBackend(target.sqlitePath, timeouts_, access);
}

void TADOConnection::Close() {
    for (TADODataSet* ds : dataSets_) ds->Close();
    keyColumns_.clear();
    backend_.reset();
}

std::vector<std::string> TADOConnection::GetTableNames() { return Backend().TableNames(); }

DbBackend& TADOConnection::Backend() {
    Open();
    return *backend_;
}

void TADOConnection::StopReading() {
    for (TADODataSet* ds : dataSets_) ds->StopReading();
}

const std::string& TADOConnection::KeyColumnOf(const std::string& table) {
    auto found = keyColumns_.find(table);
    if (found == keyColumns_.end()) found = keyColumns_.emplace(table, Backend().AutoIncrementColumn(table)).first;
    return found->second;
}

void TADOConnection::Attach(TADODataSet* dataSet) { dataSets_.push_back(dataSet); }

void TADOConnection::Detach(TADODataSet* dataSet) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

}  // namespace platform::db
