#include "html_help.h"

namespace {

// Stands in until the help window lands: opens nothing.
class NoHelp : public HelpViewer {
public:
    void OpenTopic(const QString&, int) override {}
    void ShowContents(const QString&) override {}
    void ShowPopup(const HH_POPUP&) override {}
};

NoHelp noHelp;
HelpViewer* installed = nullptr;

}  // namespace

void SetHelpViewer(HelpViewer* viewer) { installed = viewer; }

HelpViewer& CurrentHelpViewer() { return installed ? *installed : noHelp; }

void HtmlHelp(const QString& helpFile, unsigned command, int topic, const HH_POPUP* popup) {
    HelpViewer& viewer = CurrentHelpViewer();
    if (command == HH_HELP_CONTEXT) viewer.OpenTopic(helpFile, topic);
    else if (command == HH_DISPLAY_TOC) viewer.ShowContents(helpFile);
    else if (command == HH_DISPLAY_TEXT_POPUP && popup) viewer.ShowPopup(*popup);
}
