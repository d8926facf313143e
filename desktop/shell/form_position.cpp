/*
 * Moves a form so that its whole frame, title bar included, is centred on its screen's free area.
 */
#include "form_position.h"

#include <QScreen>
#include <QWidget>

namespace varnholt {

void CentreOnScreen(QWidget& form) {
    QScreen* screen = form.screen();
    if (!screen) return;
    QRect frame = form.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form.move(frame.topLeft());
}

}  // namespace varnholt
