/*
 * Builds the help window: a splitter with the engine's contents tree on the left, hidden at first,
 * and a browser that reads its pages out of the collection. The constructor opens the collection
 * once and keeps the result in opened_, and ShowTopic and ShowContentsPane load pages only when
 * that succeeded. The engine reads the contents in the background, so a request for the contents
 * page made too early only sets homePending_, and ContentsReady carries it out once
 * contentsCreated fires. Each page change selects the matching contents entry and retitles the
 * window.
 */
#include "help_window.h"

#include <QFileInfo>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpLink>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>

namespace platform::help {

namespace {

constexpr int kContentsWidth = 260;

// Reads pages and their style sheets and pictures out of the collection.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    // Addresses with the qthelp scheme are read out of the collection through the engine; any
    // other address goes to QTextBrowser's usual loading.
    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("qthelp"))
            return engine_->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* engine_;
};

}  // namespace

THelpWindow::THelpWindow(const QString& collectionFile) : collectionFile_(collectionFile) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window and, as its child, the engine; the viewer's QPointer then reads
    // null, and the next request builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);

    engine_ = new QHelpEngine(collectionFile, this);
    auto* splitter = new QSplitter(this);
    contents_ = engine_->contentWidget();
    contents_->setObjectName(QStringLiteral("HelpContents"));
    browser_ = new HelpBrowser(engine_, splitter);
    browser_->setObjectName(QStringLiteral("HelpPage"));
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    // With the 900-wide window this gives the contents 260 and the page 640; the stretch factor of
    // 1 gives the page any later growth.
    splitter->setSizes({kContentsWidth, width() - kContentsWidth});
    setCentralWidget(splitter);
    // The pane stays hidden until the Contents button or ShowContentsPane shows it.
    contents_->hide();
    BuildTools();
    // Creates the status bar now, so it is in place before any message.
    statusBar();

    connect(contents_, &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowPage);
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, this, &THelpWindow::ContentsReady);
    connect(browser_, &QTextBrowser::sourceChanged, this, &THelpWindow::SelectInContents);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
    // Runs after the browser and status bar exist, because a failure writes its notice into both.
    opened_ = OpenCollection();
    contents_->setEnabled(opened_);
}

// Must run after browser_ exists, because it connects to it. Back and Forward start disabled and
// then follow the browser's history signals.
void THelpWindow::BuildTools() {
    QToolBar* tools = addToolBar(tr("Navigation"));
    tools->setObjectName(QStringLiteral("HelpTools"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* contents = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogListView), tr("Contents"));
    contents->setObjectName(QStringLiteral("actHelpContents"));
    QAction* back = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    QAction* forward = tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QAction::triggered, this, [this] { contents_->setVisible(!contents_->isVisible()); });
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
}

// The program's folder may be read-only: the collection is only read.
bool THelpWindow::OpenCollection() {
    // A missing file gets its own message before the engine is asked to set up.
    if (!QFileInfo(collectionFile_).isFile()) {
        ShowNotice(tr("The help file %1 does not exist.").arg(collectionFile_));
        return false;
    }
    engine_->setReadOnly(true);
    // A failed setup and a collection with no registered documentation both count as unreadable.
    // When the engine gives no error text, only the second case can be the cause.
    if (!engine_->setupData() || engine_->registeredDocumentations().isEmpty()) {
        QString why = engine_->error().isEmpty() ? tr("it holds no help pages") : engine_->error();
        ShowNotice(tr("The help file %1 cannot be read: %2").arg(collectionFile_, why));
        return false;
    }
    return true;
}

void THelpWindow::ShowTopic(int topic) {
    if (!opened_)
        return;  // the notice of the failure stays
    // The topic number is looked up as a decimal identifier, so topic 42 looks up "42"; of several
    // matches, the first is shown.
    QList<QHelpLink> links = engine_->documentsForIdentifier(QString::number(topic));
    if (links.isEmpty()) {
        ShowHome();
        statusBar()->showMessage(tr("This help file has no topic number %1.").arg(topic));
        return;
    }
    // Clears a message left by an earlier unknown topic.
    statusBar()->clearMessage();
    ShowPage(links.front().url);
}

void THelpWindow::ShowContentsPane() {
    contents_->show();
    // Loads the contents page only when nothing is shown, so opening the pane never replaces the
    // current topic.
    if (opened_ && browser_->source().isEmpty())
        ShowHome();
}

void THelpWindow::ShowPage(const QUrl& url) {
    // Any page chosen explicitly cancels a pending contents page, so a late contentsCreated cannot
    // replace it.
    homePending_ = false;
    browser_->setSource(url);
}

// The contents page is the first entry of the contents, which the engine
// reads in the background after it opens the collection.
void THelpWindow::ShowHome() {
    QHelpContentModel* model = engine_->contentModel();
    // Row 0 is the first top-level entry. While the contents are being read, or there are none,
    // the request waits for ContentsReady.
    if (model->isCreatingContents() || model->rowCount() == 0) {
        homePending_ = true;
        return;
    }
    if (QHelpContentItem* top = model->contentItemAt(model->index(0, 0)))
        ShowPage(top->url());
}

void THelpWindow::ShowNotice(const QString& text) {
    // The text is escaped because it can hold a file path with characters such as < or &.
    browser_->setHtml(QStringLiteral("<h2>%1</h2><p>%2</p>").arg(tr("Help"), text.toHtmlEscaped()));
    statusBar()->showMessage(text);
}

void THelpWindow::ContentsReady() {
    // Opens only the top level of the tree.
    contents_->expandToDepth(0);
    if (homePending_)
        ShowHome();
    // Selections made on earlier sourceChanged signals found no entry while the tree was empty, so
    // the shown page is selected again now.
    SelectInContents(browser_->source());
}

void THelpWindow::SelectInContents(const QUrl& url) {
    QModelIndex index = contents_->indexOf(url);
    // An address that is not in the contents leaves the selection as it was.
    if (index.isValid())
        contents_->setCurrentIndex(index);
}

}  // namespace platform::help
