// A help viewer that records every help call, installed for its lifetime.
#pragma once

#include "html_help.h"

#include <QStringList>
#include <vector>

class RecordingHelpViewer : public platform::help::HelpViewer {
public:
    RecordingHelpViewer() { platform::help::SetHelpViewer(this); }
    ~RecordingHelpViewer() override { platform::help::SetHelpViewer(nullptr); }
    RecordingHelpViewer(const RecordingHelpViewer&) = delete;
    RecordingHelpViewer& operator=(const RecordingHelpViewer&) = delete;

    // One line per call: "topic <file> <n>" or "contents <file>".
    QStringList calls;
    std::vector<platform::help::HH_POPUP> popups;

    void OpenTopic(const QString& helpFile, int topic) override;
    void ShowContents(const QString& helpFile) override;
    void ShowPopup(const platform::help::HH_POPUP& popup) override { popups.push_back(popup); }
};
