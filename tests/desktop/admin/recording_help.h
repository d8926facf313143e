// A help viewer that records the topics asked for instead of opening them.
#pragma once

#include "html_help.h"

#include <vector>

class RecordingHelp : public HelpViewer {
public:
    RecordingHelp() { SetHelpViewer(this); }
    ~RecordingHelp() override { SetHelpViewer(nullptr); }
    RecordingHelp(const RecordingHelp&) = delete;
    RecordingHelp& operator=(const RecordingHelp&) = delete;

    std::vector<int> topics;

    void OpenTopic(const QString&, int topic) override { topics.push_back(topic); }
    void ShowContents(const QString&) override {}
    void ShowPopup(const HH_POPUP&) override {}
};
