// The class library's PasswordChar of an edit: every character typed shows
// as the one given, whatever the style would draw (Qt's styles draw "●").
#pragma once

#include <QChar>

class QLineEdit;

namespace platform::forms {

void SetPasswordChar(QLineEdit& edit, QChar shown);

}  // namespace platform::forms
