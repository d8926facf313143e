/*
 * Replaces each "%s" in format with the next argument, scanning left to right, and copies the text
 * between them unchanged.
 */
#include "format_text.h"

namespace varnholt::admin {

QString FormatS(const QString& format, const QStringList& args) {
    QString result;
    qsizetype from = 0;
    for (const QString& arg : args) {
        qsizetype at = format.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        result += format.mid(from, at - from) + arg;
        from = at + 2;
    }
    // Unfilled %s stay as they are: "a%sb%s" with {"x"} gives "axb%s". Arguments beyond the last
    // %s are dropped.
    return result + format.mid(from);
}

}  // namespace varnholt::admin
