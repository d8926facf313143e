/*
 * Writes a list of texts as one comma-separated text, and reads it back. An item that holds a gap
 * character (codes 1 to 32), a double quote or a comma is written in quotes, with its inner quotes
 * doubled. For example, the items a, "b c" and x"y are written as a,"b c","x""y". Reading moves a
 * single position counter through the text: it skips gaps, reads each item as quoted or plain, and
 * passes over a comma to reach the next item.
 */
#include "comma_text.h"

namespace varnholt {

namespace {

// Codes 1 to 32: skipped around items, and they end an unquoted one.
bool IsGap(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

bool NeedsQuotes(const QString& item) {
    for (QChar c : item)
        if (IsGap(c) || c == u'"' || c == u',')
            return true;
    return false;
}

QString Quoted(QString item) { return u'"' + item.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

void SkipGaps(const QString& text, qsizetype& pos) {
    while (pos < text.size() && IsGap(text[pos]))
        ++pos;
}

// From the opening quote at pos to the next quote that is not doubled.
QString ReadQuoted(const QString& text, qsizetype& pos) {
    QString item;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != u'"') {
            item += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == u'"') {
            item += u'"';
            ++pos;
        } else {
            ++pos;
            break;
        }
    }
    return item;
}

QString ReadPlain(const QString& text, qsizetype& pos) {
    qsizetype start = pos;
    while (pos < text.size() && !IsGap(text[pos]) && text[pos] != u',')
        ++pos;
    return text.mid(start, pos - start);
}

}  // namespace

QString CommaText(const QStringList& items) {
    // Without this case, one empty item would join to the empty text, and that reads back as a
    // list with no items.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    for (const QString& item : items)
        written << (NeedsQuotes(item) ? Quoted(item) : item);
    return written.join(u',');
}

QStringList FromCommaText(const QString& text) {
    QStringList items;
    qsizetype pos = 0;
    SkipGaps(text, pos);
    while (pos < text.size()) {
        items << (text[pos] == u'"' ? ReadQuoted(text, pos) : ReadPlain(text, pos));
        SkipGaps(text, pos);
        if (pos < text.size() && text[pos] == u',') {
            // A comma that is the last character adds an empty final item, so "a," reads as a and
            // one empty item. "a, " does not add one, because the position is checked before the
            // trailing gaps are skipped.
            if (pos == text.size() - 1)
                items << QString();
            ++pos;
            SkipGaps(text, pos);
        }
    }
    return items;
}

}  // namespace varnholt
