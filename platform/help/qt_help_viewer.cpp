#include "qt_help_viewer.h"

#include <QDir>

THelpWindow& QtHelpViewer::WindowFor(const QString& helpFile) {
    // Help file names written for Windows separate folders with backslashes.
    QString path = QDir::current().absoluteFilePath(QString(helpFile).replace(u'\\', u'/'));
    if (window_ && window_->CollectionFile() != path)
        delete window_;
    if (!window_)
        window_ = new THelpWindow(path);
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
    popup_->Popup();
}

QtHelpViewer& ProgramHelpViewer() {
    // Only watches its windows: they are never deleted at static destruction,
    // after the application object is gone.
    static QtHelpViewer viewer;
    return viewer;
}
