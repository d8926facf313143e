/*
 * Builds the dialog for a new administrator account: three labelled edits in a group box above
 * Create and Cancel. Cancel closes at once with mrCancel. Create runs btnCreateClick, which sets
 * mrOk only when both passwords match and neither the name nor the password is empty. The caller
 * reads UserName and Password after an OK close.
 */
#include "create_admin_tollmere_form.h"

#include "labeled_edit.h"
#include "named.h"
#include "password_char.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform::dialogs;
using namespace platform::forms;

namespace varnholt::admin {

TCreateAdminTollmereForm::TCreateAdminTollmereForm(QWidget* owner) : TForm(owner) {
    setObjectName("CreateAdminTollmereForm");
    setWindowTitle("Create Tollmere Administrator Account");
    auto* group = Named<QGroupBox>("GroupBox1", this);
    leUserName = new TLabeledEdit("leUserName", "User Name", group);
    lePassword = new TLabeledEdit("lePassword", "Password", group);
    // Both password fields echo '*' in place of the typed characters.
    SetPasswordChar(*lePassword, '*');
    lePassword2 = new TLabeledEdit("lePassword2", "Confirm Password", group);
    SetPasswordChar(*lePassword2, '*');
    auto* fields = new QVBoxLayout(group);
    // AddTo adds each edit's label and then the edit, so the group reads caption, field, caption,
    // field from the top.
    for (TLabeledEdit* edit : {leUserName, lePassword, lePassword2}) edit->AddTo(fields);

    btnCreate = Named<QPushButton>("btnCreate", "C&reate", this);
    btnCreate->setDefault(true);
    btnCancel = Named<QPushButton>("btnCancel", "&Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Grows only where this platform's fonts need more room than the design.
    setFixedSize(QSize(340, 214).expandedTo(sizeHint()));

    connect(btnCreate, &QPushButton::clicked, this, &TCreateAdminTollmereForm::btnCreateClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

QString TCreateAdminTollmereForm::UserName() const { return leUserName->text(); }

QString TCreateAdminTollmereForm::Password() const { return lePassword->text(); }

// The mismatch is told first: an empty password beside a typed confirmation
// is a mismatch, not an empty entry. Nothing is trimmed.
void TCreateAdminTollmereForm::btnCreateClick() {
    // Each click starts from mrNone, so only the last line, reached when both checks pass, sets
    // mrOk.
    SetModalResult(mrNone);
    if (lePassword->text() != lePassword2->text()) {
        MessageDlg("Passwords do not match - please try again.", mtWarning, {mbOK});
        lePassword->clear();
        // After a mismatch both password fields are emptied and the user name is kept, so the
        // operator types the pair again.
        lePassword2->clear();
        return;
    }
    // No check is made on the confirmation field here, because after the mismatch test it equals
    // the password.
    if (lePassword->text().isEmpty() || leUserName->text().isEmpty()) {
        MessageDlg("User Name and Passwords must not be zero length. Please try again.", mtWarning, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

}  // namespace varnholt::admin
