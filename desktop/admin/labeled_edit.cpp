/*
 * A QLineEdit that carries a caption label made on the same parent. The label takes the edit's
 * name with "Label" appended and is its buddy, so the label's mnemonic focuses the edit. AddTo
 * places the label above the edit.
 */
#include "labeled_edit.h"

#include "edit_color.h"

#include <QBoxLayout>

using namespace platform::forms;

namespace varnholt::admin {

TLabeledEdit::TLabeledEdit(const QString& objectName, const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
    setObjectName(objectName);
    label_->setObjectName(objectName + "Label");
    label_->setBuddy(this);
    label_->setWordWrap(true);
}

void TLabeledEdit::AddTo(QBoxLayout* layout) {
    layout->addWidget(label_);
    layout->addWidget(this);
}

// SetEditColor applies the colour to this edit's background.
void TLabeledEdit::SetColor(const QColor& color) { SetEditColor(*this, color); }

}  // namespace varnholt::admin
