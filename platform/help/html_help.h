// Help in place of HTML Help: open a help file at a numbered topic, show its
// contents pane, show a text pop-up whose top centre sits at a screen point.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

namespace platform::help {

// The commands of the help call that the program uses.
constexpr unsigned HH_DISPLAY_TOC = 1;
constexpr unsigned HH_DISPLAY_TEXT_POPUP = 14;
constexpr unsigned HH_HELP_CONTEXT = 15;

// A text pop-up record, field for field as the help call takes it.
struct HH_POPUP {
    int cbStruct = 0;
    quintptr hinst = 0;
    unsigned idString = 0;
    QString pszText;
    QPoint pt;  // screen point of the pop-up's top centre
    int clrForeground = 0;
    int clrBackground = 0;
    QRect rcMargins;  // left, top, right, bottom; -1 each means the defaults
    QString pszFont;
};

// What shows help. The default is the program's help window; tests install their own.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void OpenTopic(const QString& helpFile, int topic) = 0;
    virtual void ShowContents(const QString& helpFile) = 0;
    virtual void ShowPopup(const HH_POPUP& popup) = 0;
};

// Installs viewer (not owned); nullptr brings back the help window.
void SetHelpViewer(HelpViewer* viewer);
HelpViewer& CurrentHelpViewer();

// The help call: HH_HELP_CONTEXT with a topic number, HH_DISPLAY_TOC with 0,
// or HH_DISPLAY_TEXT_POPUP with popup (helpFile unused). Failures are the
// viewer's to show; the caller never hears of them.
void HtmlHelp(const QString& helpFile, unsigned command, int topic, const HH_POPUP* popup = nullptr);

}  // namespace platform::help
