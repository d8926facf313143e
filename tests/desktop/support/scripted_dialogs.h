// Message and input boxes answered from a script, recording what each showed,
// so that tests drive the windows offscreen.
#pragma once

#include "message_dialogs.h"

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class ScriptedDialogs : public platform::dialogs::DialogSeam {
public:
    // Installs itself for its lifetime.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers for the next message boxes, in order (mrYes, mrNo, mrOk...).
    // A box beyond the script answers mrOk when it has OK, else mrCancel/mrNo.
    std::deque<int> messageAnswers;
    // Answers for the next input boxes: a text to enter, or nullopt to cancel.
    // An input box beyond the script is cancelled.
    std::deque<std::optional<QString>> inputAnswers;

    std::vector<platform::dialogs::MessageBoxRequest> messages;  // every message box shown, in order
    std::vector<platform::dialogs::InputBoxRequest> inputs;      // every input box shown, in order

    // The texts of the message boxes shown, for short assertions.
    QStringList MessageTexts() const;

    int ShowMessageBox(const platform::dialogs::MessageBoxRequest& request) override;
    bool ShowInputBox(const platform::dialogs::InputBoxRequest& request, QString& text) override;
};
