/*
 * Parses the whole file once into a list of sections, each an ordered list of key and value
 * entries, and answers lookups by a case-insensitive linear search. Repeated sections are all
 * kept, but only the first of a name is ever found; the same holds for keys within a section.
 */
#include "ini_file.h"

#include <QFile>

namespace platform::inifile {

namespace {

// Strips one pair of matching quotes, so 'x' gives x; "x' and a lone quote stay as they are.
QString Unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) Parse(QString::fromUtf8(file.readAll()));
}

void TIniFile::Parse(const QString& text) {
    Section* current = nullptr;
    for (const QString& raw : text.split('\n')) {
        QString line = raw.trimmed();
        // Only lines starting with ';' count as comments.
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            int close = line.indexOf(']');
            // "[ Main ]" gives "Main"; a missing ']' keeps the rest of the line, so "[Main" also
            // gives "Main".
            sections_.append({line.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}});
            current = &sections_.back();
            continue;
        }
        // Lines before the first section header are dropped.
        if (!current) continue;
        int equals = line.indexOf('=');
        // Only the first '=' splits the line, so "a=b=c" gives key a and value b=c.
        if (equals < 0)
            current->entries.append({line, {}});
        else
            current->entries.append({line.left(equals).trimmed(),
                                     Unquoted(line.mid(equals + 1).trimmed())});
    }
}

const TIniFile::Section* TIniFile::FindSection(const QString& name) const {
    for (const Section& section : sections_)
        if (section.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &section;
    return nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList keys;
    if (const Section* found = FindSection(section))
        for (const Entry& entry : found->entries) keys.append(entry.key);
    return keys;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    if (const Section* found = FindSection(section))
        for (const Entry& entry : found->entries)
            if (entry.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0) return entry.value;
    return defaultValue;
}

}  // namespace platform::inifile
