/*
 * Appends one formatted line to calls for each request, in call order.
 */
#include "recording_help_viewer.h"

void RecordingHelpViewer::OpenTopic(const QString& helpFile, int topic) {
    calls << QStringLiteral("topic %1 %2").arg(helpFile).arg(topic);
}

void RecordingHelpViewer::ShowContents(const QString& helpFile) {
    calls << QStringLiteral("contents %1").arg(helpFile);
}
