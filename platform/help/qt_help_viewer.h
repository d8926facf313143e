// The program's help viewer: topics and the contents pane in the help window
// over the Qt Help collection, text pop-ups as notes on the screen.
#pragma once

#include "help_popup.h"
#include "help_window.h"
#include "html_help.h"

#include <QPointer>

namespace platform::help {

class QtHelpViewer : public HelpViewer {
public:
    // A relative file name is taken from the current folder.
    void OpenTopic(const QString& helpFile, int topic) override;
    void ShowContents(const QString& helpFile) override;
    void ShowPopup(const HH_POPUP& popup) override;

    // The open windows, or null: for tests.
    THelpWindow* Window() const { return window_; }
    THelpPopup* Popup() const { return popup_; }

private:
    THelpWindow& WindowFor(const QString& helpFile);

    // Both close (and delete themselves) when the user is done with them.
    QPointer<THelpWindow> window_;
    QPointer<THelpPopup> popup_;
};

// The viewer the program uses unless a test installs another.
QtHelpViewer& ProgramHelpViewer();

}  // namespace platform::help
