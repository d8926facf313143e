/*
 * Keeps the administrator rows in memory as a Qt table model. AppendRecord and EmptyDataSet change
 * rows inside Qt's insert and reset brackets, so attached views stay in step. Both also move the
 * current row through SetRecNo, which emits RecNoChanged only when the row really changes. data
 * and headerData serve the grid; header text comes from labels_, which the constructor seeds with
 * the field names and SetDisplayLabel replaces.
 */
#include "admins_data_set.h"

namespace varnholt::admin {

namespace {

// Indexed by the Field enum, so the order must match fUserID, fTollmereUserName, fPasswordHash.
const char* const kFieldNames[] = {"UserID", "TollmereUserName", "PasswordHash"};

}  // namespace

TAdminsDataSet::TAdminsDataSet(QObject* parent) : QAbstractTableModel(parent) {
    for (int f = 0; f < kFieldCount; ++f) labels_[f] = FieldName(f);
}

QString TAdminsDataSet::FieldName(int field) { return kFieldNames[field]; }

void TAdminsDataSet::SetDisplayLabel(int field, const QString& title) {
    labels_[field] = title;
    emit headerDataChanged(Qt::Horizontal, field, field);
}

void TAdminsDataSet::EmptyDataSet() {
    beginResetModel();
    rows_.clear();
    endResetModel();
    // With no rows left, -1 is the only row accepted; the signal fires only if a row was current.
    SetRecNo(-1);
}

void TAdminsDataSet::AppendRecord(int userID, const QString& userName, const QString& passwordHash) {
    int row = RecordCount();
    beginInsertRows({}, row, row);
    rows_.push_back({userID, userName.left(kStringFieldSize), passwordHash.left(kStringFieldSize)});
    endInsertRows();
    SetRecNo(row);
}

void TAdminsDataSet::SetRecNo(int row) {
    // Rows outside -1..RecordCount()-1 are ignored silently, so recNo_ always stays in that range.
    if (row < -1 || row >= RecordCount() || row == recNo_) return;
    recNo_ = row;
    emit RecNoChanged(row);
}

int TAdminsDataSet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RecordCount(); }

int TAdminsDataSet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFieldCount; }

QVariant TAdminsDataSet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RecordCount()) return {};
    const TAdminRow& row = rows_[index.row()];
    if (role == Qt::TextAlignmentRole && index.column() == fUserID) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case fUserID: return row.UserID;
    case fTollmereUserName: return row.TollmereUserName;
    case fPasswordHash: return row.PasswordHash;
    }
    return {};
}

QVariant TAdminsDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kFieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return labels_[section];
}

}  // namespace varnholt::admin
