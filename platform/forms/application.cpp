/*
 * Makes the Qt application route exceptions from event handlers into one error box, and fires
 * every TAction's Update each time the event loop is about to block. It also opens help from the
 * program's folder. The title is stored in message_dialogs, so this object and the dialog
 * functions share one caption.
 */
#include "application.h"

#include "action.h"
#include "exceptions.h"
#include "html_help.h"
#include "message_dialogs.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QWidget>

using namespace platform::sysutils;
using namespace platform::help;
using namespace platform::dialogs;

namespace platform::forms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // aboutToBlock fires whenever the loop runs out of events, so updates follow each burst of
    // activity rather than a timer.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TApplication::ProcessIdle);
}

// qobject_cast gives null when there is no instance or it is not a TApplication.
TApplication* Application() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

QString TApplication::Title() const { return ApplicationTitle(); }

void TApplication::SetTitle(const QString& title) { SetApplicationTitle(title); }

QString TApplication::ProgramFolder() {
    return QDir::toNativeSeparators(applicationDirPath() + QDir::separator());
}

void TApplication::HelpContext(int topic) {
    // The current folder changes for the whole process and is not restored afterwards.
    QDir::setCurrent(ProgramFolder());
    HtmlHelp(helpFile_, HH_HELP_CONTEXT, topic);
}

void TApplication::HelpContents() {
    QDir::setCurrent(ProgramFolder());
    HtmlHelp(helpFile_, HH_DISPLAY_TOC, 0);
}

void TApplication::HandleException(std::exception_ptr error) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromStdString(e.what());
    } catch (...) {
    }
    // The box goes through the dialog seam, so a test seam receives it as a request instead of a
    // window.
    CurrentDialogSeam().ShowMessageBox({Title(), message, mtError, {mbOK}, 0});
}

void TApplication::ProcessIdle() {
    try {
        // findChildren searches recursively, so actions owned by nested widgets are updated too.
        for (QWidget* window : topLevelWidgets())
            for (TAction* action : window->findChildren<TAction*>()) emit action->Update();
    } catch (...) {
        // A throwing Update handler stops the remaining updates of this round.
        HandleException(std::current_exception());
    }
}

void TApplication::Terminate() { quit(); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // true tells Qt the event was handled.
        return true;
    }
}

}  // namespace platform::forms
