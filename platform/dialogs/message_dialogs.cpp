#include "message_dialogs.h"

#include "dialog_border.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>

namespace platform::dialogs {

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* caption;
    int result;
    QMessageBox::ButtonRole role;
};

// The class library's captions and results for each button, in its order.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes, QMessageBox::YesRole},
    {mbNo, "&No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "&Abort", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "&Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "&Ignore", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "&All", mrAll, QMessageBox::YesRole},
    {mbNoToAll, "N&o to All", mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "Yes to &All", mrYesToAll, QMessageBox::YesRole},
    {mbHelp, "&Help", mrNone, QMessageBox::HelpRole},
};

const ButtonInfo& InfoOf(TMsgDlgBtn b) {
    for (const ButtonInfo& info : kButtons)
        if (info.button == b) return info;
    return kButtons[2];
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

int CloseResult(const TMsgDlgButtons& buttons) {
    if (buttons.contains(mbCancel)) return mrCancel;
    if (buttons.contains(mbNo)) return mrNo;
    return mrCancel;
}

// Qt wraps a message box's text only between words: one long word (a number
// of 300 digits in an error) makes the box as wide as the screen, its frame
// beyond it, and cuts the text. A zero-width space after each character of
// a word wider than a third of the screen lets it wrap anywhere, so the box
// keeps Qt's usual width (at most half the screen) and shows all the text.
QString WithLongWordsBreakable(const QString& text, const QFontMetrics& metrics, int widest) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString result;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : word.globalMatch(text)) {
        result += text.mid(done, match.capturedStart() - done);
        QString found = match.captured();
        if (metrics.horizontalAdvance(found) <= widest) {
            result += found;
        } else {
            // Never between the halves of a surrogate pair.
            for (QChar c : found) {
                result += c;
                if (!c.isHighSurrogate()) result += QChar(0x200B);
            }
            result.chop(1);
        }
        done = match.capturedEnd();
    }
    return result + text.mid(done);
}

// The class library's boxes show plain text; the breaks above must never
// land inside markup either.
void SetMessageText(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    int widest = box.screen()->availableGeometry().width() / 3;
    box.setText(WithLongWordsBreakable(text, box.fontMetrics(), widest));
}

// Qt sizes a box by its text and buttons: "Warning" over a short text leaves
// the window manager room for "W…" only. A last row as wide as the caption
// needs keeps the box that wide whenever Qt sizes it again.
void KeepCaptionWhole(QDialog& box) {
    QLayout* layout = box.layout();
    const QMargins margins = layout->contentsMargins();
    auto* row = new QSpacerItem(CaptionRoom(box) - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(row, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addItem(row);
}

class QtDialogs : public DialogSeam {
public:
    int ShowMessageBox(const MessageBoxRequest& r) override {
        QMessageBox box(IconOf(r.type), r.caption, QString(), QMessageBox::NoButton,
                        QApplication::activeWindow());
        SetMessageText(box, r.text);
        QList<QPair<QAbstractButton*, int>> results;
        for (TMsgDlgBtn b : r.buttons) {
            const ButtonInfo& info = InfoOf(b);
            if (b == mbHelp) continue;  // no help viewer is reachable from a box
            results.append({box.addButton(QString::fromUtf8(info.caption), info.role), info.result});
        }
        if (results.isEmpty()) results.append({box.addButton(QMessageBox::Ok), mrOk});
        SetDialogBorder(box);
        KeepCaptionWhole(box);
        box.exec();
        for (const auto& [button, result] : results)
            if (box.clickedButton() == button) return result;
        return CloseResult(r.buttons);
    }

    bool ShowInputBox(const InputBoxRequest& r, QString& text) override {
        QInputDialog box(QApplication::activeWindow());
        SetDialogBorder(box);
        box.setWindowTitle(r.caption);
        box.setLabelText(r.prompt);
        box.setTextValue(r.text);
        box.sizeHint();  // the box lays itself out on first asking
        box.layout()->setSizeConstraint(QLayout::SetFixedSize);
        KeepCaptionWhole(box);
        if (box.exec() != QDialog::Accepted) return false;
        text = box.textValue();
        return true;
    }
};

QtDialogs qtDialogs;
DialogSeam* installed = nullptr;
QString applicationTitle;

}  // namespace

QString ApplicationTitle() { return applicationTitle; }

void SetApplicationTitle(const QString& title) { applicationTitle = title; }

void SetDialogSeam(DialogSeam* seam) { installed = seam; }

DialogSeam& CurrentDialogSeam() { return installed ? *installed : qtDialogs; }

QString MessageDlgCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    return ApplicationTitle();
}

int MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
               int helpContext) {
    return CurrentDialogSeam().ShowMessageBox(
        {MessageDlgCaption(type), text, type, buttons, helpContext});
}

void ShowMessage(const QString& text) {
    CurrentDialogSeam().ShowMessageBox(
        {ApplicationTitle(), text, mtCustom, {mbOK}, 0});
}

bool InputQuery(const QString& caption, const QString& prompt, QString& text) {
    return CurrentDialogSeam().ShowInputBox({caption, prompt, text}, text);
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    QString text = defaultText;
    return InputQuery(caption, prompt, text) ? text : defaultText;
}

}  // namespace platform::dialogs
