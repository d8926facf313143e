/*
 * Wraps X command-line tools for tests. RunXTool runs one to its end under a one-minute limit, and
 * the other functions build its arguments and parse the printed output with regular expressions.
 * Key and pointer events go to whatever the window system focuses, so PressF1On and EscapeFrom
 * wait for focus through Qt before pressing. Tool failures add a gtest failure and yield an empty
 * or default value rather than stopping the test.
 */
#include "x_tools.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "recording_help_viewer.h"

namespace {

// 60000 ms, the minute that the failure messages name.
constexpr int kToolLimitMs = 60000;
constexpr int kWindowLimitMs = 30000;  // generous: the machine may be busy

// xprop writes bytes outside ASCII as octal escapes (\342\200\224); the
// caption is the UTF-8 text they spell.
QString Unescape(const QString& quoted) {
    QByteArray bytes;
    const QByteArray raw = quoted.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            bytes.append(raw[i]);
        } else if (i + 3 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7') {
            bytes.append(char(raw.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            bytes.append(raw[++i]);
        }
    }
    return QString::fromUtf8(bytes);
}

// The text of NAME = "text" in xprop's output, or a null string.
QString PropertyText(const QString& output, const QString& name) {
    // The greedy capture runs to the last quote on the line, so escaped quotes stay inside. For
    // example, WM_NAME = "a \"b\"" yields a "b".
    const QRegularExpression line("^" + QRegularExpression::escape(name) + R"re( = "(.*)"$)re",
                                  QRegularExpression::MultilineOption);
    QRegularExpressionMatch match = line.match(output);
    return match.hasMatch() ? Unescape(match.captured(1)) : QString();
}

}  // namespace

QString RunXTool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.start(program, args);
    const QString command = program + ' ' + args.join(' ');
    if (!tool.waitForStarted(kToolLimitMs)) {
        ADD_FAILURE() << "cannot start " << command.toStdString() << ": " << tool.errorString().toStdString();
        return {};
    }
    // Kills the tool and waits again so that no running process outlives the QProcess.
    if (!tool.waitForFinished(kToolLimitMs)) {
        tool.kill();
        tool.waitForFinished();
        ADD_FAILURE() << command.toStdString() << " did not end within a minute";
        return {};
    }
    // A failing tool still returns whatever it printed, after the failure is recorded.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        ADD_FAILURE() << command.toStdString() << " failed: "
                      << QString::fromLocal8Bit(tool.readAllStandardError()).toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

void XKey(const QString& keys) { RunXTool("xdotool", {"key", keys}); }

void XType(const QString& text) { RunXTool("xdotool", {"type", text}); }

bool PressF1On(QWidget* control, RecordingHelpViewer& help, const QString& screenshot) {
    if (!control) {
        ADD_FAILURE() << "no such control";
        return false;
    }
    // Qt::TabFocusReason makes the focus change look like one made by Tab.
    control->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([&] { return control->hasFocus(); }, kWindowLimitMs)) {
        ADD_FAILURE() << control->objectName().toStdString() << " never took the focus";
        return false;
    }
    if (!screenshot.isEmpty()) SaveScreenshot(screenshot);
    // Cleared so that only requests caused by this F1 count.
    help.calls.clear();
    XKey("F1");
    // A help viewer that is never asked fails the test, yet true is still returned, because the
    // control did take the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !help.calls.isEmpty(); }, kWindowLimitMs))
        << "F1 on " << control->objectName().toStdString() << " asked for no help";
    // Lets events queued by the help request run before the caller checks them.
    QCoreApplication::processEvents();
    return true;
}

void EscapeFrom(QWidget& window) {
    // QPointer turns null if the window is deleted, so every wait counts deletion as closed.
    QPointer<QWidget> open(&window);
    // Copied now because the window may be gone when a failure is reported.
    const std::string name = window.objectName().toStdString();
    if (!QTest::qWaitFor([&] { return !open || open->isActiveWindow(); }, kWindowLimitMs))
        ADD_FAILURE() << name << " never got the focus";
    if (!open) return;
    // Qt may count a window active again before the window manager has given
    // it the keyboard (after a dialog over it closed): ask for it.
    ActivateWindow(open->winId());
    XKey("Escape");
    if (QTest::qWaitFor([&] { return !open || !open->isVisible(); }, kWindowLimitMs)) return;
    ADD_FAILURE() << name << " stayed open after Escape";
    // Closed by hand so that later steps do not meet a leftover window.
    open->close();
}

void XClick(QPoint screenPoint) {
    RunXTool("xdotool", {"mousemove", QString::number(screenPoint.x()),
                         QString::number(screenPoint.y()), "click", "1"});
}

QList<WId> FindWindows(const QString& captionPattern, qint64 pid) {
    QStringList args{"search", "--all", "--onlyvisible"};
    if (pid != 0) args << "--pid" << QString::number(pid);
    args << "--name" << captionPattern;  // the pattern goes last
    QProcess search;
    search.start("xdotool", args);
    // Runs xdotool directly because exit code 1, meaning no match, would fail the test through
    // RunXTool.
    if (!search.waitForFinished(kToolLimitMs) || search.exitStatus() != QProcess::NormalExit ||
        search.exitCode() > 1) {
        ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << " failed: "
                      << QString::fromLocal8Bit(search.readAllStandardError()).toStdString();
        return {};
    }
    QList<WId> windows;  // exit code 1: none matches
    // xdotool prints one decimal window id per line.
    for (const QString& line : QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        windows << WId(line.trimmed().toULongLong());
    return windows;
}

QList<WId> StackingOrder() {
    const QString output = RunXTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<WId> windows;
    // The ids are printed in hex. For example, "window id # 0x1a00003, 0x1c00007" yields two ids,
    // bottom first.
    static const QRegularExpression id("0x[0-9a-fA-F]+");
    for (const QRegularExpressionMatch& match : id.globalMatch(output))
        windows << WId(match.captured().toULongLong(nullptr, 16));
    return windows;
}

void ActivateWindow(WId window) {
    RunXTool("xdotool", {"windowactivate", "--sync", QString::number(window)});
}

void CloseWindow(WId window) { RunXTool("wmctrl", {"-i", "-c", QString::number(window)}); }

XCaption CaptionOf(WId window) {
    const QString output = RunXTool(
        "xprop", {"-notype", "-id", QString::number(window), "_NET_WM_NAME", "WM_NAME"});
    // Either part is a null string when xprop prints no quoted value for that property.
    return {PropertyText(output, "_NET_WM_NAME"), PropertyText(output, "WM_NAME")};
}

QStringList AllowedActions(WId window) {
    const QString output =
        RunXTool("xprop", {"-notype", "-id", QString::number(window), "_NET_WM_ALLOWED_ACTIONS"});
    static const QRegularExpression atom("_NET_WM_ACTION_[A-Z_]+");
    QStringList actions;
    for (const QRegularExpressionMatch& match : atom.globalMatch(output)) actions << match.captured();
    return actions;
}

MotifHints MotifHintsOf(WId window) {
    const QString output =
        RunXTool("xprop", {"-notype", "-id", QString::number(window), "_MOTIF_WM_HINTS"});
    // Takes the first three values (flags, functions, decorations), each in hex or decimal; toUInt
    // with base 0 accepts both.
    static const QRegularExpression values(R"re(= (0x[0-9a-f]+|\d+), (0x[0-9a-f]+|\d+), (0x[0-9a-f]+|\d+))re");
    const QRegularExpressionMatch match = values.match(output);
    if (!match.hasMatch()) return {};
    const auto value = [&](int i) { return match.captured(i).toUInt(nullptr, 0); };
    const quint32 flags = value(1);
    // Flag bit 0x1 marks the functions as set and 0x2 the decorations. For example, "= 0x1, 0x20,
    // 0x0" gives setsFunctions true, setsDecorations false and functions kMotifClose.
    return {(flags & 0x1) != 0, (flags & 0x2) != 0, value(2), value(3)};
}

XFrame FrameOf(WId window) {
    const QString id = QString::number(window);
    const QString extents = RunXTool("xprop", {"-notype", "-id", id, "_NET_FRAME_EXTENTS"});
    static const QRegularExpression numbers(R"re(= (\d+), (\d+), (\d+), (\d+))re");
    const QRegularExpressionMatch sides = numbers.match(extents);
    static const QRegularExpression widthLine(R"re(^\s*Width: (\d+)$)re", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch width = widthLine.match(RunXTool("xwininfo", {"-id", id}));
    if (!sides.hasMatch() || !width.hasMatch()) {
        ADD_FAILURE() << "no frame known for window " << id.toStdString() << ": " << extents.toStdString();
        return {};
    }
    // _NET_FRAME_EXTENTS lists left, right, top and bottom. For example, Width 400 with extents 1,
    // 1, 24, 1 gives width 402 and titleHeight 24.
    return {width.captured(1).toInt() + sides.captured(1).toInt() + sides.captured(2).toInt(),
            sides.captured(3).toInt()};
}

void SaveScreenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("VARNHOLT_X_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // import grabs the root window, so the picture is the whole screen.
    RunXTool("import", {"-window", "root", QDir(folder).filePath(name + ".png")});
}
