/*
 * Stands in for the dialog seam while the object lives: the constructor installs it and the
 * destructor clears the seam. Each Show call first records its request, then takes the next
 * scripted answer or falls back to a default.
 */
#include "scripted_dialogs.h"

using namespace platform::dialogs;

ScriptedDialogs::ScriptedDialogs() { SetDialogSeam(this); }

ScriptedDialogs::~ScriptedDialogs() { SetDialogSeam(nullptr); }

QStringList ScriptedDialogs::MessageTexts() const {
    QStringList texts;
    for (const MessageBoxRequest& m : messages) texts << m.text;
    return texts;
}

int ScriptedDialogs::ShowMessageBox(const MessageBoxRequest& request) {
    messages.push_back(request);
    if (!messageAnswers.empty()) {
        int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // Empty buttons count as a plain OK box.
    if (request.buttons.isEmpty() || request.buttons.contains(mbOK)) return mrOk;
    // Without OK, Cancel wins when offered, and No only when Cancel is absent. For example,
    // {mbYes, mbNo} gives mrNo.
    return request.buttons.contains(mbCancel) || !request.buttons.contains(mbNo) ? mrCancel : mrNo;
}

bool ScriptedDialogs::ShowInputBox(const InputBoxRequest& request, QString& text) {
    inputs.push_back(request);
    if (inputAnswers.empty()) return false;
    std::optional<QString> answer = inputAnswers.front();
    inputAnswers.pop_front();
    if (!answer) return false;
    text = *answer;
    return true;
}
