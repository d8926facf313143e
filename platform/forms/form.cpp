/*
 * Gives QDialog a modal result that stays mrNone until set. A file-wide answer hook takes the
 * place of the event loop inside ShowModal.
 */
#include "form.h"

#include "dialog_border.h"

using namespace platform::dialogs;

namespace platform::forms {

namespace {
ModalAnswer modalAnswer;
}

void SetModalAnswer(ModalAnswer answer) { modalAnswer = std::move(answer); }

TForm::TForm(QWidget* owner) : QDialog(owner) { SetDialogBorder(*this); }

int TForm::ShowModal() {
    // Reset so that a result from an earlier showing does not carry into this one.
    modalResult_ = mrNone;
    if (modalAnswer) {
        // The answer may replace itself; keep the one in use alive meanwhile.
        ModalAnswer answer = modalAnswer;
        show();
        answer(*this);
        hide();
    } else {
        exec();
    }
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (result != mrNone) QDialog::done(result);
}

void TForm::done(int r) {
    // A result already set by SetModalResult is kept; otherwise Accepted maps to mrOk and anything
    // else to mrCancel.
    if (modalResult_ == mrNone) modalResult_ = r == QDialog::Accepted ? mrOk : mrCancel;
    QDialog::done(r);
}

}  // namespace platform::forms
