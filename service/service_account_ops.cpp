// The account and session operations of TTollmereServiceImpl.
#include "tollmere_service_impl.h"

#include "datetime.h"

#include <stdexcept>
#include <vector>

using namespace platform::db;
using namespace tollmere::contract;
using namespace platform::datetime;

namespace tollmere {

namespace {

std::unique_ptr<TTollmereUserRecord> RecordFromRow(TADODataSet& rows) {
    auto record = std::make_unique<TTollmereUserRecord>();
    record->TollmereUserID = rows.FieldByName("TollmereUserID").AsInteger();
    record->IsAdministrator = rows.FieldByName("IsAdministrator").AsBoolean();
    record->TollmereUserName = rows.FieldByName("UserName").AsString();
    record->PasswordHash = rows.FieldByName("PasswordHash").AsString();
    record->PrimaryEMail = rows.FieldByName("PrimaryEMail").AsString();
    record->Deleted = rows.FieldByName("Deleted").AsBoolean();
    return record;
}

const TTollmereUserRecord& Required(const TTollmereUserRecord* record) {
    if (!record)
        throw std::runtime_error("The request carried no ATollmereUserRecord");
    return *record;
}

bool IsLaterThan(TDateTime now, TDateTime end) {
    return DateTimeToUnixMs(now) > DateTimeToUnixMs(end);
}

// Times a log-in reads its account again and writes anew when another writer
// changed the row between its read and its write (another log-in, a log-out):
// a log-in replaces whatever session the row held, so it loses nothing by
// writing over the change. As many as the module runs calls at once (its
// web-module pool's limit), so that every other call can write first.
constexpr int kLogInAttempts = 32;

// Every character is compared, so that the time taken tells nothing of where
// two hashes differ.
bool SameHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// Whether the first account with the name has the hash. Where none has the
// name, a stand-in row is read and its hash compared all the same, so that an
// unknown name costs what a wrong password does: the time of a failed log-in
// does not tell whether the name exists.
bool PasswordMatches(TADODataSet& users, const std::string& name, const std::string& hash) {
    const bool found = users.LocateOrStandIn("UserName", {Variant(name)});
    const bool same = SameHash(hash, users.FieldByName("PasswordHash").AsString());
    return found && same;
}

// No other account that is not deleted has the name, compared as the log-in
// compares names: two would share a log-in that only the first could use.
TOtherRows NoOtherLiveAccountNamed(const std::string& name) {
    return NoOtherRow("UserName;Deleted", {Variant(name), Variant(false)});
}

// Without an administrator the set-up rule lets anyone configure the service
// and create accounts, so the last one is kept.
TOtherRows AnotherLiveAdministrator() {
    return SomeOtherRow("IsAdministrator;Deleted", {Variant(true), Variant(false)});
}

std::string NameTaken(const std::string& name) {
    return "The user name \"" + name + "\" is already taken by another account; choose another name.";
}

constexpr const char* kLastAdministratorDeleted =
    "Cannot delete the last administrator: without one, anyone could configure the service and create accounts. "
    "Make another account an administrator first.";
constexpr const char* kLastAdministratorFlag =
    "Cannot take the administrator flag from the last administrator: without one, anyone could configure the "
    "service and create accounts. Make another account an administrator first.";

}  // namespace

std::unique_ptr<TTollmereUserRecords> TTollmereServiceImpl::GetAllAdministrators(const std::string& ASessionID) {
    auto answer = std::make_unique<TTollmereUserRecords>();
    if (!AllowAdministrator(ASessionID, answer->ErrorMessage))
        return answer;
    TADODataSet& admins = GetDM().adoDSTollmereAdmins;
    admins.Close();
    admins.Open();
    for (admins.First(); !admins.Eof(); admins.Next()) {
        answer->TollmereUserRecordArray.push_back(RecordFromRow(admins));
        answer->NumRecords++;
    }
    answer->Success = true;
    return answer;
}

std::unique_ptr<TLogInResult> TTollmereServiceImpl::GetSessionIDLogIn(const std::string& ATollmereUserName,
                                                                     const std::string& APassword) {
    auto answer = std::make_unique<TLogInResult>();
    const std::string hash = HashPassword(APassword);
    TADODataSet& users = GetDM().adoDSTollmereUsers;
    for (int attempt = 1;; ++attempt) {
        ReopenUsers();
        if (!PasswordMatches(users, ATollmereUserName, hash))
            return answer;
        if (StartSession(users, attempt == kLogInAttempts))
            break;
    }
    answer->SessionID = users.FieldByName("SessionID").AsString();
    answer->TollmereUserID = users.FieldByName("TollmereUserID").AsInteger();
    answer->IsAdmin = users.FieldByName("IsAdministrator").AsBoolean();
    answer->Success = true;
    return answer;
}

// False when another writer changed the row since it was read, except at the
// last attempt, which fails as any other write would.
bool TTollmereServiceImpl::StartSession(TADODataSet& users, bool lastAttempt) {
    const std::string sessionID = CreateSessionID();
    users.Edit();
    users.FieldByName("SessionID").SetAsString(sessionID);
    users.FieldByName("DateTimeSessionCreated").SetAsDateTime(NowUTC());
    users.FieldByName("DateTimeSessionExpires").SetAsDateTime(SessionEnd(NowUTC()));
    if (!lastAttempt)
        return users.TryPost();
    users.Post();
    return true;
}

void TTollmereServiceImpl::TerminateSession(const std::string& ASessionID) {
    ReopenUsers();
    TADODataSet& users = GetDM().adoDSTollmereUsers;
    if (!users.Locate("SessionID", Variant(ASessionID)))
        return;
    users.Edit();
    users.FieldByName("SessionID").SetAsString("0");
    users.FieldByName("DateTimeSessionCreated").SetAsDateTime(0.0);
    users.FieldByName("DateTimeSessionExpires").SetAsDateTime(0.0);
    users.Post();
}

bool TTollmereServiceImpl::RenewSession(const std::string& ASessionID) {
    ReopenUsers();
    TADODataSet& users = GetDM().adoDSTollmereUsers;
    if (!users.Locate("SessionID", Variant(ASessionID)))
        return false;
    if (IsLaterThan(NowUTC(), users.FieldByName("DateTimeSessionExpires").AsDateTime()))
        return false;
    users.Edit();
    users.FieldByName("DateTimeSessionExpires").SetAsDateTime(SessionEnd(NowUTC()));
    users.Post();
    return true;
}

std::unique_ptr<TRecordResponse> TTollmereServiceImpl::AddTollmereUserRecord(
    const TTollmereUserRecord* ATollmereUserRecord, const std::string& ASessionID) {
    auto answer = std::make_unique<TRecordResponse>();
    ReopenUsers();
    if (!IsSetUpAllowed(ASessionID, answer->ErrorMessage)) {
        answer->ErrorMessage = IsSessionValid(ASessionID) ? "SessionID valid - but did not belong to an administrator."
                                                          : "SessionID invalid";
        return answer;
    }
    try {
        const TTollmereUserRecord& record = Required(ATollmereUserRecord);
        std::string hash = HashPassword(record.Password);
        TADODataSet& users = GetDM().adoDSTollmereUsers;
        users.Append();
        users.FieldByName("UserName").SetAsString(record.TollmereUserName);
        users.FieldByName("IsAdministrator").SetAsBoolean(record.IsAdministrator);
        users.FieldByName("PasswordHash").SetAsString(hash);
        users.FieldByName("PrimaryEMail").SetAsString(record.PrimaryEMail);
        users.FieldByName("Deleted").SetAsBoolean(false);
        if (!users.PostIf({NoOtherLiveAccountNamed(record.TollmereUserName)})) {
            answer->ErrorMessage = NameTaken(record.TollmereUserName);
            return answer;
        }
        if (users.Locate("UserName;PasswordHash", {Variant(record.TollmereUserName), Variant(hash)})) {
            answer->PrimaryKeyValue = users.FieldByName("TollmereUserID").AsInteger();
            answer->Success = true;
        }
    } catch (const std::exception& e) {
        answer->Success = false;
        answer->ErrorMessage = e.what();
    }
    return answer;
}

std::unique_ptr<TRecordResponse> TTollmereServiceImpl::ChangeUserRecord(const TTollmereUserRecord* record,
                                                                        const std::string& sessionID, bool deleting) {
    auto answer = std::make_unique<TRecordResponse>();
    ReopenUsers();
    if (!AllowAdministrator(sessionID, answer->ErrorMessage))
        return answer;
    try {
        const TTollmereUserRecord& r = Required(record);
        TADODataSet& users = GetDM().adoDSTollmereUsers;
        if (!users.Locate("TollmereUserID", Variant(r.TollmereUserID))) {
            answer->ErrorMessage = "Record not found";
            return answer;
        }
        answer->ErrorMessage = deleting ? DeleteAccount(users) : EditAccount(users, r);
        answer->Success = answer->ErrorMessage.empty();
    } catch (const std::exception& e) {
        answer->Success = false;
        answer->ErrorMessage = e.what();
    }
    return answer;
}

// Marks the current row deleted; answers why it was refused, or "".
std::string TTollmereServiceImpl::DeleteAccount(TADODataSet& users) {
    users.Edit();
    users.FieldByName("SessionID").SetAsString("");
    users.FieldByName("Deleted").SetAsBoolean(true);
    return users.PostIf({AnotherLiveAdministrator()}) ? "" : kLastAdministratorDeleted;
}

// Writes the record over the current row; answers why it was refused, or "".
std::string TTollmereServiceImpl::EditAccount(TADODataSet& users, const TTollmereUserRecord& record) {
    const std::string hash = HashPassword(record.Password);
    const int id = users.FieldByName("TollmereUserID").AsInteger();
    const bool renaming = users.FieldByName("UserName").AsString() != record.TollmereUserName;
    std::vector<TOtherRows> tests;
    if (renaming)
        tests.push_back(NoOtherLiveAccountNamed(record.TollmereUserName));
    if (!record.IsAdministrator)
        tests.push_back(AnotherLiveAdministrator());
    users.Edit();
    users.FieldByName("IsAdministrator").SetAsBoolean(record.IsAdministrator);
    users.FieldByName("UserName").SetAsString(record.TollmereUserName);
    users.FieldByName("PrimaryEMail").SetAsString(record.PrimaryEMail);
    users.FieldByName("PasswordHash").SetAsString(hash);
    if (users.PostIf(tests))
        return "";
    // One test failed; the name is read again to tell which.
    const bool taken = renaming && users.Locate("UserName", Variant(record.TollmereUserName)) &&
                       users.FieldByName("TollmereUserID").AsInteger() != id;
    return taken || record.IsAdministrator ? NameTaken(record.TollmereUserName) : kLastAdministratorFlag;
}

std::unique_ptr<TRecordResponse> TTollmereServiceImpl::EditTollmereUserRecord(
    const TTollmereUserRecord* ATollmereUserRecord, const std::string& ASessionID) {
    return ChangeUserRecord(ATollmereUserRecord, ASessionID, false);
}

std::unique_ptr<TRecordResponse> TTollmereServiceImpl::DeleteTollmereUserRecord(
    const TTollmereUserRecord* ATollmereUserRecord, const std::string& ASessionID) {
    return ChangeUserRecord(ATollmereUserRecord, ASessionID, true);
}

std::unique_ptr<TRecordResponse> TTollmereServiceImpl::GetTollmereUserRecord(int32_t ATollmereUserID,
                                                                            const std::string& ASessionID,
                                                                            TTollmereUserRecord& ATollmereUserRecord) {
    auto answer = std::make_unique<TRecordResponse>();
    ReopenUsers();
    if (!AllowAdministrator(ASessionID, answer->ErrorMessage))
        return answer;
    try {
        TADODataSet& users = GetDM().adoDSTollmereUsers;
        if (!users.Locate("TollmereUserID", Variant(ATollmereUserID)))
            return answer;
        ATollmereUserRecord.TollmereUserID = ATollmereUserID;
        ATollmereUserRecord.IsAdministrator = users.FieldByName("IsAdministrator").AsBoolean();
        ATollmereUserRecord.PrimaryEMail = users.FieldByName("PrimaryEMail").AsString();
        ATollmereUserRecord.PasswordHash = users.FieldByName("PasswordHash").AsString();
        ATollmereUserRecord.Deleted = users.FieldByName("Deleted").AsBoolean();
        ATollmereUserRecord.TollmereUserName = users.FieldByName("UserName").AsString();
        answer->Success = true;
        answer->PrimaryKeyValue = ATollmereUserID;
    } catch (const std::exception& e) {
        answer->Success = false;
        answer->ErrorMessage = e.what();
    }
    return answer;
}

}  // namespace tollmere
