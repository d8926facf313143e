// The comma text of a list of texts, as the class library's string lists
// write and read it: the stored form of the server address list.
#pragma once

#include <QString>
#include <QStringList>

namespace varnholt {

// Items in order, separated by commas; an item with a blank, a control
// character, a double quote or a comma is quoted with its quotes doubled.
// The empty list is the empty text; one empty item is "".
QString CommaText(const QStringList& items);

// Reads a comma text back; blanks and control characters around items are
// skipped. A quoted item that lacks its closing quote runs to the end.
QStringList FromCommaText(const QString& text);

}  // namespace varnholt
