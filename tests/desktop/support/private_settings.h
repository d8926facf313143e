// Gives a test its own settings folder and time zone, so tests never touch
// the user's settings and can run side by side; restores both afterwards.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "temp_folder.h"

class PrivateSettings {
public:
    // timeZone is a TZ value, such as "UTC" or "<+02>-2".
    explicit PrivateSettings(const char* timeZone = "UTC");
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

    QString Folder() const { return QString::fromStdString(folder_.Folder()); }

private:
    void Set(const char* name, const QByteArray& value);

    TempFolder folder_{"varnholt-settings"};
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};
