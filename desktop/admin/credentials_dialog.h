// The operator's answer when a server (401) or proxy (407) asks for a user
// name and password: a small log-in dialog, and the transport's prompt over it.
#pragma once

#include "credentials_prompt.h"
#include "form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace varnholt::admin {

class TCredentialsDialog : public platform::forms::TForm {
    Q_OBJECT
public:
    TCredentialsDialog(ICredentialsPrompt::Kind kind, const QString& realmOrUrl, QWidget* owner = nullptr);

    QLineEdit* UserNameEdit() const { return edUserName; }
    QLineEdit* PasswordEdit() const { return edPassword; }

private:
    QLabel* lblPrompt;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// Asks through TCredentialsDialog, shown modally; Cancel answers false, which
// the transport turns into a silent abort of the call.
class TDialogCredentialsPrompt : public ICredentialsPrompt {
public:
    bool Ask(Kind kind, const std::string& realmOrUrl, std::string& user, std::string& password) override;
};

}  // namespace varnholt::admin
