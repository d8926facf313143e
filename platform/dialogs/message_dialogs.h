// Message and input boxes in the class library's manner (kinds, buttons, modal
// results), shown with Qt; one seam lets tests answer them without a screen.
#pragma once

#include <QList>
#include <QString>

namespace platform::dialogs {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                  mbYesToAll, mbHelp };
using TMsgDlgButtons = QList<TMsgDlgBtn>;

// Modal results, numbered as the class library numbers them.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

struct MessageBoxRequest {
    QString caption;  // "Warning", "Error", "Information", "Confirm", or the application title
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons;
    int helpContext = 0;
};

struct InputBoxRequest {
    QString caption;
    QString prompt;
    QString text;  // the text the box starts with
};

// What shows the boxes. The default shows Qt dialogs; tests install their own.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Returns the modal result of the button chosen; closing the box answers
    // mrCancel, or mrNo when the box has No but no Cancel.
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    // Returns false when cancelled; text receives the edited text on OK.
    virtual bool ShowInputBox(const InputBoxRequest& request, QString& text) = 0;
};

// Installs seam (not owned); nullptr brings back the Qt dialogs.
void SetDialogSeam(DialogSeam* seam);
DialogSeam& CurrentDialogSeam();

// The application's title, the caption of its own boxes. Kept here rather
// than as Qt's application display name, which Qt would append to the caption
// of every window ("Log In — Varnholt").
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The caption the class library gives a box of this kind ("Warning", "Error",
// "Information", "Confirm"; the application's title for mtCustom).
QString MessageDlgCaption(TMsgDlgType type);

int MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
               int helpContext = 0);
// An information-less box with OK, titled with the application's name.
void ShowMessage(const QString& text);
// An input box with OK and Cancel; on OK text takes the entry and true returns.
bool InputQuery(const QString& caption, const QString& prompt, QString& text);
// As InputQuery, answering defaultText when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);

}  // namespace platform::dialogs
