/*
 * Installs a callback through SetModalAnswer that, for each modal form shown, records the form's
 * object name and runs the next scripted step when the names match. Also provides helpers that
 * type into a named line edit and click a named push button.
 */
#include "modal_script.h"

#include <gtest/gtest.h>

using namespace platform::forms;

ModalScript::ModalScript() {
    SetModalAnswer([this](TForm& form) { Answer(form); });
}

// An empty callback replaces the installed answer, so modal forms are no longer routed to this
// object once it is gone.
ModalScript::~ModalScript() { SetModalAnswer({}); }

// A form beyond the script, or another than expected, is left without a result (Cancel).
void ModalScript::Answer(TForm& form) {
    shown << form.objectName();
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected form " << form.objectName().toStdString();
        return;
    }
    // The step is popped before the names are compared, so a form with the wrong name still uses
    // up its step.
    auto [name, step] = steps_.front();
    steps_.pop_front();
    if (name != form.objectName()) {
        ADD_FAILURE() << "expected form " << name.toStdString() << ", shown " << form.objectName().toStdString();
        return;
    }
    step(form);
}

void Type(TForm& form, const char* name, const QString& text) {
    auto* edit = form.findChild<QLineEdit*>(name);
    // ASSERT inside a void helper returns only from the helper, recording the failure with the
    // widget's name.
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
}

void Click(TForm& form, const char* name) {
    auto* button = form.findChild<QPushButton*>(name);
    ASSERT_TRUE(button) << name;
    button->click();
}
