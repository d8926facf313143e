// The standard text of a date-time value: the user's short date format, a
// blank, the user's long time format (as the class library's DateTimeToStr).
#pragma once

#include "datetime.h"

#include <QString>

namespace varnholt {

QString DateTimeToStr(platform::datetime::TDateTime value);

}  // namespace varnholt
