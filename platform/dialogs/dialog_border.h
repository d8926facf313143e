// The border every dialog and box of the program shows: a title bar with the
// system menu and the close box, no minimise or maximise box, and room in the
// title bar for the whole caption.
#pragma once

#include <QWidget>

namespace platform::dialogs {

// Asks the window manager for a dialog border. The sizes stay the window's own
// business: a dialog the operator must not resize also fixes its size.
void SetDialogBorder(QWidget& window);

// The width a window needs for the window manager to show its whole caption:
// the caption in a bold title font beside the title bar's boxes (the icon,
// minimise, maximise and close, and padding: some window managers draw them
// whatever the window asks), never wider than the screen.
int CaptionRoom(const QWidget& window);

}  // namespace platform::dialogs
