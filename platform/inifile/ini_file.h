// Reading an INI file in the manner of the Windows profile functions: sections
// and key names matched without regard to case, blanks around names and values
// dropped, a value in matching quotes read without them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::inifile {

class TIniFile {
public:
    // Reads the file now; a missing or unreadable file reads as empty.
    explicit TIniFile(const QString& fileName);

    // The key names of section in file order (a line without "=" is a key
    // with no value); empty when the section is missing.
    QStringList ReadSection(const QString& section) const;
    // The value of the first key of that name in section, or defaultValue.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;

private:
    struct Entry { QString key, value; };
    struct Section { QString name; QList<Entry> entries; };

    void Parse(const QString& text);
    const Section* FindSection(const QString& name) const;

    QList<Section> sections_;
};

}  // namespace platform::inifile
