// The program's pictures, drawn in code so they stay sharp at every size: the
// program icon and the images of the main window's image list.
#pragma once

#include <QIcon>

namespace varnholt {

QIcon ProgramIcon();
QIcon RemoteAdminPicture();  // a database server with a wrench
QIcon OptionsPicture();      // a gear wheel
QIcon UpdatesPicture();      // a globe with a downward arrow
QIcon HelpPicture();         // a question mark in a blue disc

}  // namespace varnholt
