// Placing a form as its designer's Position setting asks.
#pragma once

class QWidget;

namespace varnholt {

// Moves form so that it sits in the middle of its screen's free area.
void CentreOnScreen(QWidget& form);

}  // namespace varnholt
