// The X tools the real-X tests drive windows with and read them by: real key
// and mouse events (xdotool), captions as the window system holds them
// (xprop), and screenshots (ImageMagick's import). Each runs on DISPLAY.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class RecordingHelpViewer;

// Runs an X tool to its end and returns its standard output; a tool that
// cannot start, fails or outlives a minute fails the running test.
QString RunXTool(const QString& program, const QStringList& args);

// Presses and releases keys as a keyboard does ("F1", "ctrl+p", "Escape"),
// into the window that has the focus.
void XKey(const QString& keys);
// Types text key by key as a keyboard does, into the window that has the focus.
void XType(const QString& text);
// Presses Escape in a window as the operator does, once the window system has
// given it the focus. A window that never gets the focus or stays open fails
// the running test and is closed by hand: no test waits for ever on a key the
// window never saw.
void EscapeFrom(QWidget& window);
// Gives a control the focus as Tab does, saves a screenshot when named,
// presses F1 and waits until the help viewer has been asked (clearing what it
// recorded before). False, failing the running test, when the control is
// missing or never takes the focus.
bool PressF1On(QWidget* control, RecordingHelpViewer& help, const QString& screenshot = {});
// Moves the pointer to a point of the screen and clicks the left button there.
void XClick(QPoint screenPoint);

// A window's caption as the window system holds it for the window manager.
struct XCaption {
    QString netWmName;  // _NET_WM_NAME, which window managers show
    QString wmName;     // WM_NAME, the older property
};
XCaption CaptionOf(WId window);

// The actions the window manager allows on a window, as it announces them
// (_NET_WM_ALLOWED_ACTIONS: "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", ...).
QStringList AllowedActions(WId window);

// What a window asks of the window manager through _MOTIF_WM_HINTS: the
// functions and decorations it wants (bits of MotifFunction and
// MotifDecoration), each only when its flag says the window sets it.
enum MotifFunction : quint32 { kMotifMinimize = 0x8, kMotifMaximize = 0x10, kMotifClose = 0x20 };
enum MotifDecoration : quint32 { kMotifDecorMinimize = 0x20, kMotifDecorMaximize = 0x40 };
struct MotifHints {
    bool setsFunctions = false;
    bool setsDecorations = false;
    quint32 functions = 0;
    quint32 decorations = 0;
};
MotifHints MotifHintsOf(WId window);

// The frame the window manager draws around a window: its whole width and the
// height of its title bar (the top of _NET_FRAME_EXTENTS).
struct XFrame {
    int width = 0;
    int titleHeight = 0;
};
XFrame FrameOf(WId window);

// The mapped windows whose caption matches a regular expression, of one
// process when pid is not 0.
QList<WId> FindWindows(const QString& captionPattern, qint64 pid = 0);
// The managed windows from the bottom of the stack to its top, as the window
// manager keeps them (_NET_CLIENT_LIST_STACKING).
QList<WId> StackingOrder();
// Makes a window the active one through the window manager, and waits for it.
void ActivateWindow(WId window);
// Asks the window manager to close a window, as its close box does.
void CloseWindow(WId window);

// Saves the whole screen as <name>.png in the folder VARNHOLT_X_SCREENSHOTS
// names; does nothing when it is not set.
void SaveScreenshot(const QString& name);
