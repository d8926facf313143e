#include "password_char.h"

#include <QLineEdit>

namespace platform::forms {

void SetPasswordChar(QLineEdit& edit, QChar shown) {
    edit.setEchoMode(QLineEdit::Password);
    // The one property Qt offers for the mask; the style draws all else as before.
    edit.setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(shown.unicode()));
}

}  // namespace platform::forms
