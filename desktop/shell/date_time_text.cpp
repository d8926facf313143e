#include "date_time_text.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

using namespace platform::datetime;

namespace varnholt {

namespace {

// Qt's long time formats end with the time zone ("t"); the value carries no
// zone of its own (the clock shows a UTC and a local value side by side), so
// the zone would be wrong for one of them.
QString LongTimeFormat(const QLocale& locale) {
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

}  // namespace

QString DateTimeToStr(TDateTime value) {
    const DateTimeFields f = DecodeDateTime(value);
    const QLocale locale;
    return locale.toString(QDate(f.year, f.month, f.day), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(QTime(f.hour, f.minute, f.second), LongTimeFormat(locale));
}

}  // namespace varnholt
