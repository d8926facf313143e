/*
 * Builds the log-in dialog: user-name and password edits and a Remember check box in a group, over
 * Log In and Cancel. The constructor reads AppOptions for the check box, and only when it is
 * checked loads the stored name and password. btnLogInClick writes the check box and entries back
 * to AppOptions and closes with mrOk. The caller then reads UserName and Password.
 */
#include "frm_log_in_tollmere.h"

#include "labeled_edit.h"
#include "named.h"
#include "options.h"
#include "password_char.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform::dialogs;
using namespace platform::forms;

namespace varnholt::admin {

TfrmLogInTollmere::TfrmLogInTollmere(QWidget* owner) : TForm(owner) {
    setObjectName("frmLogInTollmere");
    setWindowTitle("Log In");
    auto* group = Named<QGroupBox>("GroupBox1", this);
    leUserName = new TLabeledEdit("leUserName", "User Name", group);
    lePassword = new TLabeledEdit("lePassword", "Password", group);
    SetPasswordChar(*lePassword, '*');
    cbRemember = Named<QCheckBox>("cbRemember", "Remember my user name and password on this computer.", group);
    auto* fields = new QVBoxLayout(group);
    leUserName->AddTo(fields);
    lePassword->AddTo(fields);
    fields->addWidget(cbRemember);

    btnLogIn = Named<QPushButton>("btnLogIn", "&Log In", this);
    btnLogIn->setDefault(true);
    btnCancel = Named<QPushButton>("btnCancel", "&Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogIn);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Grows only where this platform's fonts need more room than the design.
    setFixedSize(QSize(340, 191).expandedTo(sizeHint()));

    // AppOptions must exist before this dialog is built, since the constructor reads it.
    cbRemember->setChecked(AppOptions->RememberLogInTollmere());
    if (cbRemember->isChecked()) {
        leUserName->setText(AppOptions->TollmereUserName());
        lePassword->setText(AppOptions->TollmerePassword());
    }
    connect(btnLogIn, &QPushButton::clicked, this, &TfrmLogInTollmere::btnLogInClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

QString TfrmLogInTollmere::UserName() const { return leUserName->text(); }

QString TfrmLogInTollmere::Password() const { return lePassword->text(); }

// The entries are remembered before the caller tries them: a log-in the
// service refuses stays remembered. A failing save leaves the dialog open.
void TfrmLogInTollmere::btnLogInClick() {
    AppOptions->SetRememberLogInTollmere(cbRemember->isChecked());
    // The setting is read back rather than the check box, so what gets stored follows the option
    // as AppOptions holds it after the set.
    bool remember = AppOptions->RememberLogInTollmere();
    // With remembering off, the name and password are stored as empty strings, which replaces any
    // pair saved earlier.
    AppOptions->SetTollmereUserName(remember ? leUserName->text() : QString());
    AppOptions->SetTollmerePassword(remember ? lePassword->text() : QString());
    SetModalResult(mrOk);
}

}  // namespace varnholt::admin
