/*
 * Asks the window manager for a title bar with only the system menu and close box, and works out
 * how wide a window must be to show its whole caption.
 */
#include "dialog_border.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>

namespace platform::dialogs {

namespace {
constexpr int kTitleBarBoxes = 5;
constexpr int kBoxPadding = 8;  // around the title's line height
}  // namespace

void SetDialogBorder(QWidget& window) {
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

int CaptionRoom(const QWidget& window) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const QFontMetrics metrics(title);
    // A 100-pixel caption with 16-pixel lines needs 100 + 5 × (16 + 8) = 220 pixels.
    const int room = metrics.horizontalAdvance(window.windowTitle()) +
                     kTitleBarBoxes * (metrics.height() + kBoxPadding);
    return qMin(room, window.screen()->availableGeometry().width());
}

}  // namespace platform::dialogs
