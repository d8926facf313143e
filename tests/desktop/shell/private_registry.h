// Gives a test its own registry and configuration folders, so that it never
// touches the user's settings and runs beside other tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QTemporaryDir>
#include <cstdlib>

class PrivateRegistry {
public:
    PrivateRegistry() {
        for (const char* name : kVariables) saved_.append(qgetenv(name));
        setenv("WARDENFELL_USER_REGISTRY_DIR", Path("user").toUtf8(), 1);
        setenv("WARDENFELL_MACHINE_REGISTRY_DIR", Path("machine").toUtf8(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").toUtf8(), 1);
    }
    // Gives back the folders of an enclosing PrivateRegistry, if any.
    ~PrivateRegistry() {
        for (int i = 0; i < saved_.size(); ++i) {
            if (saved_[i].isEmpty())
                unsetenv(kVariables[i]);
            else
                setenv(kVariables[i], saved_[i].constData(), 1);
        }
    }
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // The folder of the current user's registry file.
    QString UserFolder() const { return Path("user"); }

private:
    static constexpr const char* kVariables[] = {
        "WARDENFELL_USER_REGISTRY_DIR", "WARDENFELL_MACHINE_REGISTRY_DIR", "XDG_CONFIG_HOME"};
    QTemporaryDir dir_;
    QList<QByteArray> saved_;
};
