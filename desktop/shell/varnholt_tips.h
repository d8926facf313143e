// The tips of the day that the main window's tip dialog shows, one per entry;
// "nl;" stands for a line break.
#pragma once

#include <QStringList>

namespace varnholt {

QStringList VarnholtTips();

}  // namespace varnholt
