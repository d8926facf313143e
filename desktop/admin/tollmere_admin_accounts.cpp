// The Remote Administrator's actions once Connect has reached a service:
// Configure, Add and Delete with their enabling rules, and the window's help.
#include "tollmere_admin_form.h"

#include "action.h"
#include "admins_data_set.h"
#include "application.h"
#include "format_text.h"
#include "labeled_edit.h"
#include "tollmere_client_intf.h"

#include <QTabWidget>

using namespace platform::dialogs;
using namespace tollmere::contract;
using namespace platform::forms;

namespace varnholt::admin {

namespace {

constexpr int kHelpTopicNotLoggedIn = 3692;
constexpr int kHelpTopicAdministrators = 3634;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TTollmereAdminForm::actBuildConnStrUpdate() { actBuildConnStr->setEnabled(!leZKConnStr->text().isEmpty()); }

// Whether the service may be added to without a session is the service's rule.
void TTollmereAdminForm::actAddAdminUpdate() { actAddAdmin->setEnabled(!leZKConnStr->text().isEmpty()); }

void TTollmereAdminForm::actDeleteAdminUpdate() {
    actDeleteAdmin->setEnabled(!FSessionID.empty() && cdsAdmins->RecNo() >= 0);
}

// The display keeps what the last Connect showed until the next Connect.
void TTollmereAdminForm::actBuildConnStrExecute() {
    std::shared_ptr<ITollmereService> service = GetService();
    if (!service) {
        ShowConnectionError();
        return;
    }
    auto config = std::make_unique<TDatabaseConfig>();
    ConfigureDatabase(config, *service);
}

void TTollmereAdminForm::actAddAdminExecute() {
    std::shared_ptr<ITollmereService> service = GetService();
    if (!service) {
        ShowConnectionError();
        return;
    }
    TTollmereUserRecord record;
    if (GetNewAdministrator(record)) {
        auto answer = service->AddTollmereUserRecord(record, FSessionID);
        if (answer && answer->Success)
            MessageDlg("Administrator created.", mtInformation, {mbOK});
        else
            MessageDlg(FormatS("Failed to create administrator. Server returned error message: %s",
                               {answer ? Q(answer->ErrorMessage) : QString()}),
                       mtWarning, {mbOK});
    }
    LoadAdministrators(service.get());
}

void TTollmereAdminForm::actDeleteAdminExecute() {
    std::shared_ptr<ITollmereService> service = GetService();
    if (!service) {
        ShowConnectionError();
        return;
    }
    TTollmereUserRecord record;
    GetSelectedAdministrator(&record);
    QString question = FormatS("Are you sure you want to delete the Tollmere administrator \"%s\"?",
                               {Q(record.TollmereUserName)});
    if (MessageDlg(question, mtConfirmation, {mbYes, mbCancel}) != mrYes) return;
    // The service finds the account by its identifier; the name may be cut.
    auto answer = service->DeleteTollmereUserRecord(record, FSessionID);
    if (answer && answer->Success)
        MessageDlg("Administrator deleted.", mtInformation, {mbOK});
    else
        MessageDlg(FormatS("Failed to delete administrator. Server returned error message: %s",
                           {answer ? Q(answer->ErrorMessage) : QString()}),
                   mtWarning, {mbOK});
    LoadAdministrators(service.get());
}

void TTollmereAdminForm::GetSelectedAdministrator(TTollmereUserRecord* record) {
    if (!record || cdsAdmins->RecNo() < 0) return;
    const TAdminRow& row = cdsAdmins->Record(cdsAdmins->RecNo());
    record->TollmereUserID = row.UserID;
    record->IsAdministrator = true;
    record->TollmereUserName = row.TollmereUserName.toStdString();
    record->PasswordHash = row.PasswordHash.toStdString();
}

// Clicking only moves the current row, which Delete takes.
void TTollmereAdminForm::dbgAdminsCellClick(const QModelIndex&) {}

void TTollmereAdminForm::actHelpExecute() {
    if (FSessionID.empty())
        Application()->HelpContext(kHelpTopicNotLoggedIn);
    else if (pcRemoteAdmin->currentWidget() == tsAdministrators)
        Application()->HelpContext(kHelpTopicAdministrators);
}

}  // namespace varnholt::admin
