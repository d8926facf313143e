/*
 * Routes the help call to the installed viewer, or to the program's help window when none is
 * installed. Any other command, and a pop-up command without a record, does nothing.
 */
#include "html_help.h"

#include "qt_help_viewer.h"

namespace platform::help {

namespace {

HelpViewer* installed = nullptr;

}  // namespace

void SetHelpViewer(HelpViewer* viewer) { installed = viewer; }

HelpViewer& CurrentHelpViewer() { return installed ? *installed : ProgramHelpViewer(); }

void HtmlHelp(const QString& helpFile, unsigned command, int topic, const HH_POPUP* popup) {
    HelpViewer& viewer = CurrentHelpViewer();
    if (command == HH_HELP_CONTEXT) viewer.OpenTopic(helpFile, topic);
    else if (command == HH_DISPLAY_TOC) viewer.ShowContents(helpFile);
    else if (command == HH_DISPLAY_TEXT_POPUP && popup) viewer.ShowPopup(*popup);
}

}  // namespace platform::help
