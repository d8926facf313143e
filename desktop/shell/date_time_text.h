// The standard text of a date-time value: the user's short date format, a
// blank, the user's long time format (as the class library's DateTimeToStr).
#pragma once

#include "datetime.h"

#include <QString>

QString DateTimeToStr(TDateTime value);
