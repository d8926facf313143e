// TVersionInfo: named string values of a program file's version information,
// read anew from the file on every call.
#pragma once

#include "exceptions.h"

#include <QObject>
#include <QString>

namespace platform::versioninfo {

// A failed read: the system error code (an errno value) and its text, with
// the file, the value and the reason in the message.
class EVersionInfoError : public sysutils::Exception {
public:
    EVersionInfoError(int code, const QString& file, const QString& key, const std::string& reason);
    int Code() const { return code_; }
    // The system's text for Code().
    std::string SysText() const;

private:
    int code_;
};

class TVersionInfo : public QObject {
    Q_OBJECT
public:
    explicit TVersionInfo(QObject* owner = nullptr) : QObject(owner) {}

    // The value key of the string block "040904E4" of file's version block.
    // Throws EVersionInfoError when the file cannot be read (ENOENT, EACCES,
    // EISDIR...), is no ELF file (ENOEXEC), has no version block (ENODATA),
    // holds a damaged one (EBADMSG), or lacks the value in that block (ENOKEY).
    static QString GetVersionInfo(const QString& file, const QString& key);

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    QString CompanyName() const { return GetVersionInfo(FFileName, "CompanyName"); }
    QString FileDescription() const { return GetVersionInfo(FFileName, "FileDescription"); }
    QString FileVersion() const { return GetVersionInfo(FFileName, "FileVersion"); }
    QString InternalName() const { return GetVersionInfo(FFileName, "InternalName"); }
    QString LegalCopyright() const { return GetVersionInfo(FFileName, "LegalCopyright"); }
    QString OriginalFilename() const { return GetVersionInfo(FFileName, "OriginalFilename"); }
    QString ProductName() const { return GetVersionInfo(FFileName, "ProductName"); }
    QString ProductVersion() const { return GetVersionInfo(FFileName, "ProductVersion"); }

private:
    QString FFileName;
};

}  // namespace platform::versioninfo
