// The in-memory rows of the administrators list: UserID, TollmereUserName and
// PasswordHash, each string cut to 20 characters, with a current row that the
// grid moves and Delete reads.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace varnholt::admin {

struct TAdminRow {
    int UserID = 0;
    QString TollmereUserName;
    QString PasswordHash;
};

class TAdminsDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kStringFieldSize = 20;
    enum Field { fUserID, fTollmereUserName, fPasswordHash, kFieldCount };

    explicit TAdminsDataSet(QObject* parent = nullptr);

    void EmptyDataSet();
    // Appends a row, its strings cut to the field size; it becomes current.
    void AppendRecord(int userID, const QString& userName, const QString& passwordHash);
    int RecordCount() const { return int(rows_.size()); }
    // The current row, -1 when there is none.
    int RecNo() const { return recNo_; }
    void SetRecNo(int row);
    const TAdminRow& Record(int row) const { return rows_.at(row); }
    // The field's name, as the grid's columns are bound to it.
    static QString FieldName(int field);
    // The column titles the grid shows.
    void SetDisplayLabel(int field, const QString& title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void RecNoChanged(int row);

private:
    std::vector<TAdminRow> rows_;
    QString labels_[kFieldCount];
    int recNo_ = -1;
};

}  // namespace varnholt::admin
