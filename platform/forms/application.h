// The program's application object: title, help file and program folder, the
// exception box for whatever escapes an event handler, action updates when idle.
#pragma once

#include <QApplication>
#include <exception>

namespace platform::forms {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    QString Title() const;
    void SetTitle(const QString& title);
    // Relative to the program's folder, as the help calls resolve it.
    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& file) { helpFile_ = file; }
    // The program's folder, with its trailing separator.
    static QString ProgramFolder();

    // Makes the program's folder current, then opens the help file at topic.
    void HelpContext(int topic);
    // Makes the program's folder current, then shows the help file's contents pane.
    void HelpContents();

    // Shows the exception box: the title as caption, the message, an error kind.
    // EAbort shows nothing; a thrown value that is not an exception shows an empty message.
    void HandleException(std::exception_ptr error);
    // Runs the update of every action of every window, as when the program goes idle.
    void ProcessIdle();
    void Terminate();

    // An exception escaping an event handler reaches the exception box; the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString helpFile_;
};

// The running program's application object, or null.
TApplication* Application();

}  // namespace platform::forms
