// The program's string resources: texts by number, as the pop-ups and the
// Remote Administrator name them.
#pragma once

#include <QString>

namespace varnholt {

// The text of string resource id; empty when the id has none.
QString LoadStr(int id);

}  // namespace varnholt
