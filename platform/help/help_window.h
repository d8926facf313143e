// The help window over a Qt Help collection: the pages with a contents pane
// beside them, a topic opened by its number (the identifier of its keyword).
#pragma once

#include <QMainWindow>
#include <QUrl>

class QHelpContentWidget;
class QHelpEngine;
class QTextBrowser;

namespace platform::help {

class THelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens the collection file (an absolute path); when it cannot be read,
    // the window says so in place of a page.
    explicit THelpWindow(const QString& collectionFile);

    QString CollectionFile() const { return collectionFile_; }
    // Shows the topic of that number; an unknown number shows the contents
    // page and says on the status bar that there is no such topic.
    void ShowTopic(int topic);
    // Shows the contents pane, and the contents page when no page is shown yet.
    void ShowContentsPane();

private:
    void BuildTools();
    bool OpenCollection();
    void ShowPage(const QUrl& url);
    void ShowHome();
    void ShowNotice(const QString& text);
    void ContentsReady();
    void SelectInContents(const QUrl& url);

    QString collectionFile_;
    QHelpEngine* engine_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QHelpContentWidget* contents_ = nullptr;
    bool opened_ = false;       // the collection could be read
    bool homePending_ = false;  // the contents page is wanted before the contents are read
};

}  // namespace platform::help
