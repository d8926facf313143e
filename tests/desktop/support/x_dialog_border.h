// What the window manager must show of a dialog's border: the checks the
// real-X tests of every dialog share.
#pragma once

#include "x_tools.h"

#include <QString>
#include <QWidget>

// A dialog border: the window asks for the close box and neither a minimise
// nor a maximise box, and the window manager lets the operator neither
// maximise nor resize it. (openbox draws its minimise and maximise boxes on
// every dialog whatever the window asks, the maximise box then doing nothing,
// and allows minimising it: only the window's hints can show what it asks.)
void ExpectDialogBorder(WId window, const char* name);

// The window manager cuts a caption its title bar cannot hold ("W…"): the
// frame holds the caption in a bold title font beside the window's icon, its
// boxes and padding.
void ExpectWholeCaption(WId window, const QString& caption, const char* name);
