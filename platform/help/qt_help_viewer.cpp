#include "qt_help_viewer.h"

#include <QApplication>
#include <QDir>

namespace platform::help {

namespace {

// While a modal dialog runs, only its own windows take input: help opened from
// it joins it (and goes when the dialog is destroyed).
void JoinModalDialog(QWidget& window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != &window && window.parentWidget() != modal)
        window.setParent(modal, window.windowFlags());
}

}  // namespace

THelpWindow& QtHelpViewer::WindowFor(const QString& helpFile) {
    // Help file names written for Windows separate folders with backslashes.
    QString path = QDir::current().absoluteFilePath(QString(helpFile).replace(u'\\', u'/'));
    if (window_ && window_->CollectionFile() != path)
        delete window_;
    if (!window_)
        window_ = new THelpWindow(path);
    JoinModalDialog(*window_);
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
    JoinModalDialog(*popup_);
    popup_->Popup();
}

QtHelpViewer& ProgramHelpViewer() {
    // Only watches its windows: they are never deleted at static destruction,
    // after the application object is gone.
    static QtHelpViewer viewer;
    return viewer;
}

}  // namespace platform::help
