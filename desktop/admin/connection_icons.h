// The Remote Administrator's 32 by 32 status pictures, drawn in code: the
// connected and not-connected icons, and the picture shown before any Connect.
#pragma once

#include <QPixmap>

namespace varnholt::admin {

QPixmap ConnectedIcon();
QPixmap NotConnectedIcon();
QPixmap NotLoggedInIcon();

}  // namespace varnholt::admin
