#include "options.h"

#include "comma_text.h"
#include "exceptions.h"
#include "protect.h"
#include "registry.h"

#include <bit>
#include <exception>
#include <optional>

using namespace platform::datetime;
using namespace platform::sysutils;
using namespace platform::protect;
using namespace platform::registry;

namespace varnholt {

TOptions* AppOptions = nullptr;

namespace {

const char* const kOptionsKey = "Software\\Wardenfell\\Harlmoor\\Options";
constexpr TDateTime kNoCheckYet = 36526.0;  // 2000-01-01
constexpr TDateTime kFirstDate = -693593.0;      // 0001-01-01
constexpr TDateTime kEndOfLastDate = 2958466.0;  // 10000-01-01

// Texts are stored in the system's code page, UTF-8 here.
std::string Stored(const QString& text) { return text.toUtf8().toStdString(); }
QString Loaded(const std::string& text) { return QString::fromUtf8(text); }

[[noreturn]] void FailedToSet(const std::string& name) {
    throw Exception("Failed to set data for '" + name + "'");
}

bool HasForm(const TRegistry& reg, const char* name, uint32_t type, size_t size) {
    TRegDataInfo info;
    return reg.GetDataInfo(name, info) && info.RegData == type && info.DataSize == size;
}

bool IsText(const TRegistry& reg, const char* name) {
    uint32_t type = reg.GetDataType(name);
    return reg.ValueExists(name) && (type == REG_SZ || type == REG_EXPAND_SZ);
}

// Each reader answers nothing for a value that is absent or not in a form it accepts.

std::optional<int32_t> ReadNumber(const TRegistry& reg, const char* name) {
    if (!HasForm(reg, name, REG_DWORD, 4))
        return std::nullopt;
    return reg.ReadInteger(name);
}

std::optional<bool> ReadBool(const TRegistry& reg, const char* name) {
    std::optional<int32_t> number = ReadNumber(reg, name);
    return number ? std::optional<bool>(*number != 0) : std::nullopt;
}

std::optional<QString> ReadText(const TRegistry& reg, const char* name) {
    return IsText(reg, name) ? std::optional<QString>(Loaded(reg.ReadString(name))) : std::nullopt;
}

// The dates the class library can show: 0001-01-01 up to the end of 9999-12-31.
bool IsShowableDate(TDateTime value) { return value >= kFirstDate && value < kEndOfLastDate; }

// An IEEE-754 double, least significant byte first. A date that no calendar
// shows (not a number, infinite, or beyond the years 1 to 9999) is no date.
std::optional<TDateTime> ReadDate(const TRegistry& reg, const char* name) {
    if (!HasForm(reg, name, REG_BINARY, 8))
        return std::nullopt;
    std::vector<uint8_t> bytes = reg.ReadBinaryData(name);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[size_t(i)];
    double value = std::bit_cast<double>(bits);
    return IsShowableDate(value) ? std::optional<TDateTime>(value) : std::nullopt;
}

// Protected (binary) as this version stores it, or a plain text left by an
// earlier one. A value protected by another user or machine reads as absent.
std::optional<QString> ReadPassword(const TRegistry& reg, const char* name) {
    if (IsText(reg, name))
        return ReadText(reg, name);
    if (!reg.ValueExists(name) || reg.GetDataType(name) != REG_BINARY)
        return std::nullopt;
    try {
        return Loaded(UnprotectData(reg.ReadBinaryData(name), DataScope::CurrentUser));
    } catch (const std::exception&) {  // another user's, another machine's, or damaged
        return std::nullopt;
    }
}

template <class T>
void Assign(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

void WriteBool(TRegistry& reg, const char* name, bool value) { reg.WriteInteger(name, value ? 1 : 0); }

void WriteDate(TRegistry& reg, const char* name, TDateTime value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    std::vector<uint8_t> bytes(8);
    for (uint8_t& byte : bytes) {
        byte = uint8_t(bits);
        bits >>= 8;
    }
    reg.WriteBinaryData(name, bytes);
}

void WritePassword(TRegistry& reg, const char* name, const QString& password) {
    std::vector<uint8_t> blob;
    try {
        blob = ProtectData(Stored(password), DataScope::CurrentUser);
    } catch (const std::exception&) {
        FailedToSet(name);
    }
    reg.WriteBinaryData(name, blob);
}

}  // namespace

TOptions::TOptions() {
    FUpdating = false;
    LoadFromRegistry();
}

TOptions::~TOptions() noexcept(false) {
    FUpdating = false;
    // While another error unwinds the stack, a second one cannot be thrown.
    if (std::uncaught_exceptions() > 0) {
        try {
            SaveToRegistry();
        } catch (...) {
        }
        return;
    }
    SaveToRegistry();
}

void TOptions::SetDefaults() {
    FShowTipsOnStartUp = true;
    FLastUpdateCheck = kNoCheckYet;
    FCheckUpdates = true;
    FCheckUpdatesDays = 7;
    FRememberLogInTollmere = false;
    FTollmereUserName.clear();
    FTollmerePassword.clear();
    FTollmereURLs.clear();
    FUseProxy = false;
    FProxyName.clear();
    FProxyPort = 80;
    FUseProxyAuth = false;
    FProxyUserName.clear();
    FProxyPassword.clear();
}

void TOptions::LoadFromRegistry() {
    SetDefaults();
    try {
        TRegistry reg(HKEY_CURRENT_USER);
        if (!reg.OpenKey(kOptionsKey, false))
            return;
        Assign(FShowTipsOnStartUp, ReadBool(reg, "ShowTips"));
        Assign(FLastUpdateCheck, ReadDate(reg, "LastUpdateCheck"));
        Assign(FCheckUpdates, ReadBool(reg, "CheckUpdates"));
        Assign(FCheckUpdatesDays, ReadNumber(reg, "UpdateCheckDays"));
        Assign(FRememberLogInTollmere, ReadBool(reg, "RememberLogInTollmere"));
        Assign(FTollmereUserName, ReadText(reg, "TollmereUserName"));
        Assign(FTollmerePassword, ReadPassword(reg, "TollmerePassword"));
        if (std::optional<QString> urls = ReadText(reg, "TollmereURLs"))
            FTollmereURLs = FromCommaText(*urls);
        Assign(FUseProxy, ReadBool(reg, "UseProxy"));
        Assign(FProxyName, ReadText(reg, "ProxyName"));
        Assign(FProxyPort, ReadNumber(reg, "ProxyPort"));
        Assign(FUseProxyAuth, ReadBool(reg, "UseProxyAuth"));
        Assign(FProxyUserName, ReadText(reg, "ProxyUserName"));
        Assign(FProxyPassword, ReadPassword(reg, "ProxyPassword"));
    } catch (const std::exception&) {
        // Loading never fails. A file that is no registry file at all leaves the defaults;
        // saving reports the damage and leaves the file for the operator to mend.
    }
}

void TOptions::SaveToRegistry() {
    if (FUpdating)
        return;
    TRegistry reg(HKEY_CURRENT_USER);
    bool opened = false;
    try {
        opened = reg.OpenKey(kOptionsKey, true);
    } catch (const ERegistryError& e) {
        throw Exception(e.what());
    }
    if (!opened)
        return;
    // A value that cannot be protected stops the save there; the registry
    // object still stores the values written before it as it closes.
    try {
        WriteBool(reg, "ShowTips", FShowTipsOnStartUp);
        WriteDate(reg, "LastUpdateCheck", FLastUpdateCheck);
        WriteBool(reg, "CheckUpdates", FCheckUpdates);
        reg.WriteInteger("UpdateCheckDays", FCheckUpdatesDays);
        WriteBool(reg, "RememberLogInTollmere", FRememberLogInTollmere);
        reg.WriteString("TollmereUserName", Stored(FTollmereUserName));
        WritePassword(reg, "TollmerePassword", FTollmerePassword);
        reg.WriteString("TollmereURLs", Stored(CommaText(FTollmereURLs)));
        WriteBool(reg, "UseProxy", FUseProxy);
        reg.WriteString("ProxyName", Stored(FProxyName));
        reg.WriteInteger("ProxyPort", FProxyPort);
        WriteBool(reg, "UseProxyAuth", FUseProxyAuth);
        reg.WriteString("ProxyUserName", Stored(FProxyUserName));
        WritePassword(reg, "ProxyPassword", FProxyPassword);
        reg.CloseKey();  // stores the fourteen values in one change of the file
    } catch (const ERegistryWriteError& e) {
        FailedToSet(e.ValueName());
    }
}

template <class T>
void TOptions::Change(T& field, const T& value) {
    if (field == value)
        return;
    field = value;
    SaveToRegistry();
}

void TOptions::SetShowTipsOnStartUp(bool value) { Change(FShowTipsOnStartUp, value); }
void TOptions::SetLastUpdateCheck(TDateTime value) { Change(FLastUpdateCheck, value); }
void TOptions::SetCheckUpdates(bool value) { Change(FCheckUpdates, value); }
void TOptions::SetCheckUpdatesDays(int value) { Change(FCheckUpdatesDays, value); }
void TOptions::SetRememberLogInTollmere(bool value) { Change(FRememberLogInTollmere, value); }
void TOptions::SetTollmereUserName(const QString& value) { Change(FTollmereUserName, value); }
void TOptions::SetTollmerePassword(const QString& value) { Change(FTollmerePassword, value); }
void TOptions::SetUseProxy(bool value) { Change(FUseProxy, value); }
void TOptions::SetProxyName(const QString& value) { Change(FProxyName, value); }
void TOptions::SetProxyPort(int value) { Change(FProxyPort, value); }
void TOptions::SetUseProxyAuth(bool value) { Change(FUseProxyAuth, value); }
void TOptions::SetProxyUserName(const QString& value) { Change(FProxyUserName, value); }
void TOptions::SetProxyPassword(const QString& value) { Change(FProxyPassword, value); }

// Identity, not content: handing back the held list itself changes nothing.
void TOptions::SetTollmereURLs(const QStringList& list) {
    if (&list == &FTollmereURLs)
        return;
    FTollmereURLs = list;
    SaveToRegistry();
}

}  // namespace varnholt
