// The desktop program's settings, one value each under the current user's key
// Software\Wardenfell\Harlmoor\Options; every change of a setting saves them all.
#pragma once

#include "datetime.h"

#include <QString>
#include <QStringList>

namespace varnholt {

class TOptions {
public:
    // Loads every setting from the registry, or its default.
    TOptions();
    // Saves every setting once more (batch flag cleared first); a failure of
    // that save is thrown to whoever destroys the object, unless another
    // error is already unwinding.
    virtual ~TOptions() noexcept(false);
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;

    // Writes all fourteen values, unless a batch is open. Throws Exception
    // "Failed to set data for '<name>'" when a value cannot be written.
    void SaveToRegistry();

    bool ShowTipsOnStartUp() const { return FShowTipsOnStartUp; }
    platform::datetime::TDateTime LastUpdateCheck() const { return FLastUpdateCheck; }
    bool CheckUpdates() const { return FCheckUpdates; }
    int CheckUpdatesDays() const { return FCheckUpdatesDays; }
    bool RememberLogInTollmere() const { return FRememberLogInTollmere; }
    QString TollmereUserName() const { return FTollmereUserName; }
    QString TollmerePassword() const { return FTollmerePassword; }
    // The held list itself: users change it in place, then call SaveToRegistry.
    QStringList& TollmereURLs() { return FTollmereURLs; }
    bool UseProxy() const { return FUseProxy; }
    QString ProxyName() const { return FProxyName; }
    int ProxyPort() const { return FProxyPort; }
    bool UseProxyAuth() const { return FUseProxyAuth; }
    QString ProxyUserName() const { return FProxyUserName; }
    QString ProxyPassword() const { return FProxyPassword; }

    // Each setter stores the value and saves when it differs from the held one.
    void SetShowTipsOnStartUp(bool value);
    void SetLastUpdateCheck(platform::datetime::TDateTime value);
    void SetCheckUpdates(bool value);
    void SetCheckUpdatesDays(int value);
    void SetRememberLogInTollmere(bool value);
    void SetTollmereUserName(const QString& value);
    void SetTollmerePassword(const QString& value);
    // Another list object than the held one: its items replace the held ones.
    void SetTollmereURLs(const QStringList& list);
    void SetUseProxy(bool value);
    void SetProxyName(const QString& value);
    void SetProxyPort(int value);
    void SetUseProxyAuth(bool value);
    void SetProxyUserName(const QString& value);
    void SetProxyPassword(const QString& value);

    // The batch flag: while set, SaveToRegistry writes nothing.
    bool FUpdating = false;

private:
    void LoadFromRegistry();
    void SetDefaults();
    // Stores value and saves, when it differs from the held one.
    template <class T>
    void Change(T& field, const T& value);

    bool FShowTipsOnStartUp;
    platform::datetime::TDateTime FLastUpdateCheck;
    bool FCheckUpdates;
    int FCheckUpdatesDays;
    bool FRememberLogInTollmere;
    QString FTollmereUserName;
    QString FTollmerePassword;
    QStringList FTollmereURLs;
    bool FUseProxy;
    QString FProxyName;
    int FProxyPort;
    bool FUseProxyAuth;
    QString FProxyUserName;
    QString FProxyPassword;
};

// The program's one settings object, owned by the main window; null outside
// its lifetime.
extern TOptions* AppOptions;

}  // namespace varnholt
