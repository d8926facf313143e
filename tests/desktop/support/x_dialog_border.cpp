#include "x_dialog_border.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

void ExpectDialogBorder(WId window, const char* name) {
    const QStringList actions = AllowedActions(window);
    const std::string allowed = actions.join(' ').toStdString();
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << name << " has no close box: " << allowed;
    for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(actions.contains(refused)) << name << " allows " << refused << ": " << allowed;

    const MotifHints hints = MotifHintsOf(window);
    ASSERT_TRUE(hints.setsFunctions && hints.setsDecorations) << name << " asks for every function and box";
    EXPECT_TRUE(hints.functions & kMotifClose) << name << " asks for no close box";
    // Qt always asks for resizing here; whether the operator may resize shows
    // in the allowed actions above.
    EXPECT_FALSE(hints.functions & (kMotifMinimize | kMotifMaximize))
        << name << " asks to be minimised or maximised: functions 0x" << std::hex << hints.functions;
    EXPECT_FALSE(hints.decorations & (kMotifDecorMinimize | kMotifDecorMaximize))
        << name << " asks for a minimise or maximise box: decorations 0x" << std::hex << hints.decorations;
}

void ExpectWholeCaption(WId window, const QString& caption, const char* name) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const int captionWidth = QFontMetrics(title).horizontalAdvance(caption);
    // The icon, the minimise, maximise and close boxes (openbox draws all
    // three whatever the window asks) and padding, each as wide as the title
    // bar is high.
    constexpr int boxes = 5;
    const XFrame frame = FrameOf(window);
    EXPECT_GE(frame.width, captionWidth + boxes * frame.titleHeight)
        << name << ": the caption is " << captionWidth << " pixels wide, beside " << boxes
        << " boxes of " << frame.titleHeight;
}
