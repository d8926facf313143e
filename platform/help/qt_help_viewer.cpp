#include "qt_help_viewer.h"

#include <QApplication>
#include <QDir>

namespace platform::help {

namespace {

// The window that asks for help owns it. While a modal dialog runs, only its
// own windows take input: help opened from it joins it (and goes when the
// dialog is destroyed). Otherwise help belongs to the window the operator
// works in, the main window, and goes with it: help left open never keeps
// the program alive after its main window has closed.
QWidget* HelpOwner(const QWidget& window) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* active = QApplication::activeWindow();
    return active != &window ? active : nullptr;
}

void JoinOwner(QWidget& window) {
    QWidget* owner = HelpOwner(window);
    if (owner && owner != &window && window.parentWidget() != owner)
        window.setParent(owner, window.windowFlags());
}

}  // namespace

THelpWindow& QtHelpViewer::WindowFor(const QString& helpFile) {
    // Help file names written for Windows separate folders with backslashes.
    QString path = QDir::current().absoluteFilePath(QString(helpFile).replace(u'\\', u'/'));
    if (window_ && window_->CollectionFile() != path)
        delete window_;
    if (!window_)
        window_ = new THelpWindow(path);
    JoinOwner(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return *window_;
}

void QtHelpViewer::OpenTopic(const QString& helpFile, int topic) { WindowFor(helpFile).ShowTopic(topic); }

void QtHelpViewer::ShowContents(const QString& helpFile) { WindowFor(helpFile).ShowContentsPane(); }

void QtHelpViewer::ShowPopup(const HH_POPUP& popup) {
    if (popup_)
        popup_->close();
    popup_ = new THelpPopup(popup);
    JoinOwner(*popup_);
    popup_->Popup();
}

QtHelpViewer& ProgramHelpViewer() {
    // Only watches its windows: they are never deleted at static destruction,
    // after the application object is gone.
    static QtHelpViewer viewer;
    return viewer;
}

}  // namespace platform::help
