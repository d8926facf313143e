/*
 * Carries out ITollmereService's session and permission checks against the data module's users and
 * administrators data sets. GetDM makes the data module on first use, and every check reaches the
 * database through it. IsLiveSessionIn re-reads a data set, finds the session ID and compares that
 * row's expiry with the UTC clock. IsSetUpAllowed and AllowAdministrator build on IsAdminSession
 * and IsSessionValid, and choose their refusal text by which of the two holds. HashPassword and
 * the destructor share one hasher, and each calls Burn on it.
 */
#include "tollmere_service_impl.h"

#include "ascii_case.h"
#include "windows1252.h"
#include "datetime.h"
#include "uuid_source.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

using namespace platform::db;
using namespace platform::sysutils;
using namespace platform::datetime;
using namespace platform::uuid;
using namespace platform::utf8;

namespace tollmere {

// TDateTime counts days, so now * 1440 is minutes; adding 30 and dividing back gives now plus 30
// minutes. For example, noon is 0.5, and (720 + 30) / 1440 = 0.5208.
TDateTime SessionEnd(TDateTime now) {
    return (now * 1440 + 30) / 1440;
}

TTollmereServiceImpl::TTollmereServiceImpl() = default;

TTollmereServiceImpl::~TTollmereServiceImpl() {
    hasher_.Burn();
}

TTollmereDM& TTollmereServiceImpl::GetDM() {
    if (!dm_)
        dm_ = std::make_unique<TTollmereDM>();
    return *dm_;
}

// Any exception from NewUuidText, or empty text, becomes the same runtime_error; success gives the
// upper-cased UUID inside braces.
std::string TTollmereServiceImpl::CreateSessionID() {
    std::string text;
    try {
        text = NewUuidText();
    } catch (const std::exception&) {
        throw std::runtime_error("Unable to create GUID");
    }
    if (text.empty())
        throw std::runtime_error("Unable to create GUID");
    return "{" + UpperCase(text) + "}";
}

std::string TTollmereServiceImpl::HashPassword(const std::string& password) {
    // Zero-filled, so an empty password skips the hasher entirely.
    uint8_t digest[32] = {};
    if (!password.empty()) {
        // Characters that the old servers' code page holds hash as they did there;
        // any other text hashes as its UTF-8 bytes rather than collapsing to "?".
        std::string bytes = Utf8ToWindows1252(password).value_or(password);
        hasher_.Init();
        hasher_.Update(bytes.data(), bytes.size());
        hasher_.Final(digest);
        hasher_.Burn();
    }
    // Only the first 8 of the 32 digest bytes are used, last to first, two upper-case hex digits
    // each. Bytes 01..08 give "0807060504030201"; the 17th char takes snprintf's final terminator.
    char hex[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(hex + 2 * i, 3, "%02X", digest[7 - i]);
    return std::string(hex, 16);
}

// Close then Open re-reads the table, so rows written since it was last opened count. A missing
// session, or any exception from the data set, gives false.
bool TTollmereServiceImpl::IsLiveSessionIn(TADODataSet& dataSet, const std::string& sessionID) {
    try {
        dataSet.Close();
        dataSet.Open();
        if (!dataSet.Locate("SessionID", Variant(sessionID)))
            return false;
        // The comparison is <=, so a session at exactly its expiry millisecond is still live.
        TDateTime now = NowUTC();
        TDateTime end = dataSet.FieldByName("DateTimeSessionExpires").AsDateTime();
        // The database keeps milliseconds, so that is the grain of the comparison.
        return DateTimeToUnixMs(now) <= DateTimeToUnixMs(end);
    } catch (const std::exception&) {
        return false;
    }
}

// The catch also covers GetDM failing to make the data module.
bool TTollmereServiceImpl::IsSessionValid(const std::string& sessionID) {
    try {
        return IsLiveSessionIn(GetDM().adoDSTollmereUsers, sessionID);
    } catch (const std::exception&) {
        return false;
    }
}

bool TTollmereServiceImpl::IsAdminSession(const std::string& sessionID) {
    try {
        return IsLiveSessionIn(GetDM().adoDSTollmereAdmins, sessionID);
    } catch (const std::exception&) {
        return false;
    }
}

bool TTollmereServiceImpl::ConfigFileExists() {
    return ::access(GetDM().ConfigFilePath().c_str(), F_OK) == 0;
}

// Order matters: a missing config file or no administrators allows set-up before any session is
// checked. Only then must the session be an administrator's. message is cleared first, so an
// allowed call leaves it empty.
bool TTollmereServiceImpl::IsSetUpAllowed(const std::string& sessionID, std::string& message) {
    message.clear();
    if (!ConfigFileExists())
        return true;
    if (!AnAdminExists())
        return true;
    if (IsAdminSession(sessionID))
        return true;
    message = IsSessionValid(sessionID) ? "SessionID was valid - but does not belong to an administrator"
                                        : "SessionID invalid";
    return false;
}

// Unlike IsSetUpAllowed, leaves message untouched when it allows.
bool TTollmereServiceImpl::AllowAdministrator(const std::string& sessionID, std::string& message) {
    if (IsAdminSession(sessionID))
        return true;
    message = IsSessionValid(sessionID) ? "SessionID valid - but did not belong to an administrator."
                                        : "SessionID invalid";
    return false;
}

bool TTollmereServiceImpl::PingService() {
    return true;
}

// Without a connection nothing is reopened and the answer is false; with one, the administrators
// are re-read first.
bool TTollmereServiceImpl::AnAdminExists() {
    TTollmereDM& dm = GetDM();
    if (dm.ADOConnection1.Connected()) {
        dm.adoDSTollmereAdmins.Close();
        dm.adoDSTollmereAdmins.Open();
    }
    // A first row answers as a record count above 0 would, without counting them all.
    return dm.ADOConnection1.Connected() && dm.adoDSTollmereAdmins.Active() && !dm.adoDSTollmereAdmins.Eof();
}

void TTollmereServiceImpl::ReopenUsers() {
    TADODataSet& users = GetDM().adoDSTollmereUsers;
    users.Close();
    users.Open();
}

}  // namespace tollmere
