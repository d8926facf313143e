// An edit with its caption label above it, as the class library's labelled
// edit; both join a layout together through AddTo.
#pragma once

#include <QLabel>
#include <QLineEdit>

class QBoxLayout;

namespace varnholt::admin {

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    // objectName is the designer name (leUserName); the label's text is caption.
    TLabeledEdit(const QString& objectName, const QString& caption, QWidget* parent);

    QLabel* EditLabel() const { return label_; }
    // Puts the label and, below it, the edit into layout.
    void AddTo(QBoxLayout* layout);
    // The edit's background: the window colour or the grey of a disabled field.
    void SetColor(const QColor& color);

private:
    QLabel* label_;
};

}  // namespace varnholt::admin
