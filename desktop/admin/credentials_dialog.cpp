/*
 * Shows the prompt raised when a server or proxy asks for credentials. PromptText words the label
 * by kind, and the dialog stacks the label, a user-name and password form, and OK and Cancel.
 * TDialogCredentialsPrompt::Ask builds the dialog on the stack and pre-fills it from the caller's
 * strings. It writes both fields back only on mrOk; on any other result the caller's user and
 * password stay as they were.
 */
#include "credentials_dialog.h"

#include "named.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform::dialogs;
using namespace platform::forms;

namespace varnholt::admin {

namespace {

QString PromptText(ICredentialsPrompt::Kind kind, const QString& realmOrUrl) {
    // Only Kind::Proxy gets the proxy wording; every other kind is worded as a server.
    return kind == ICredentialsPrompt::Kind::Proxy
               ? QString("The proxy server \"%1\" asks for a user name and password.").arg(realmOrUrl)
               : QString("The server \"%1\" asks for a user name and password.").arg(realmOrUrl);
}

}  // namespace

TCredentialsDialog::TCredentialsDialog(ICredentialsPrompt::Kind kind, const QString& realmOrUrl, QWidget* owner)
    : TForm(owner) {
    setObjectName("CredentialsDialog");
    setWindowTitle(kind == ICredentialsPrompt::Kind::Proxy ? "Proxy Authentication" : "Server Authentication");
    lblPrompt = Named<QLabel>("lblPrompt", PromptText(kind, realmOrUrl), this);
    lblPrompt->setWordWrap(true);
    edUserName = Named<QLineEdit>("edUserName", this);
    edPassword = Named<QLineEdit>("edPassword", this);
    // Password echo mode hides the typed characters.
    edPassword->setEchoMode(QLineEdit::Password);
    auto* fields = new QFormLayout;
    fields->addRow("&User Name:", edUserName);
    fields->addRow("&Password:", edPassword);

    btnOK = Named<QPushButton>("btnOK", "OK", this);
    btnOK->setDefault(true);
    btnCancel = Named<QPushButton>("btnCancel", "Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The 380-pixel floor lets a long realm or address wrap over lines instead of narrowing the
    // dialog. adjustSize then takes the layout's size, and setFixedSize stops any resizing.
    setMinimumWidth(380);
    // A dialog border: the size the prompt asks for, fixed.
    adjustSize();
    setFixedSize(size());

    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

bool TDialogCredentialsPrompt::Ask(Kind kind, const std::string& realmOrUrl, std::string& user,
                                   std::string& password) {
    // No owner is passed, so the dialog has no parent window.
    TCredentialsDialog dialog(kind, QString::fromStdString(realmOrUrl));
    dialog.UserNameEdit()->setText(QString::fromStdString(user));
    dialog.PasswordEdit()->setText(QString::fromStdString(password));
    // The edits are read before the local dialog goes out of scope at return.
    if (dialog.ShowModal() != mrOk) return false;
    user = dialog.UserNameEdit()->text().toStdString();
    password = dialog.PasswordEdit()->text().toStdString();
    return true;
}

}  // namespace varnholt::admin
