// The class library's Format for texts: each "%s" of a format takes the next
// argument as it is, so an argument holding "%s" is never read as a format.
#pragma once

#include <QString>
#include <QStringList>

namespace varnholt::admin {

QString FormatS(const QString& format, const QStringList& args);

}  // namespace varnholt::admin
