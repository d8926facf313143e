// A dialog window in the class library's manner: a dialog border, ShowModal
// answers a modal result, and tests answer a modal showing from a script,
// without a screen.
#pragma once

#include "message_dialogs.h"

#include <QDialog>
#include <functional>

namespace platform::forms {

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner = nullptr);

    // Shows the form modally and returns the result it closed with: the one
    // set with SetModalResult, mrOk for accept(), mrCancel for reject or close.
    int ShowModal();
    // A result other than mrNone ends the modal showing with that result.
    void SetModalResult(int result);

protected:
    void done(int r) override;

private:
    int modalResult_ = dialogs::mrNone;
};

// While set, ShowModal shows the form without a loop of its own and hands it
// to the answer, which fills its controls and clicks its buttons; ShowModal
// then returns the result the form was left with (mrCancel when none was set).
using ModalAnswer = std::function<void(TForm& form)>;
void SetModalAnswer(ModalAnswer answer);

}  // namespace platform::forms
