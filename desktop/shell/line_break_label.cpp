/*
 * Paints the text with carriage returns removed, so a CR LF pair breaks the line once.
 */
#include "line_break_label.h"

#include <QPainter>
#include <QStyle>

namespace varnholt {

void TLineBreakLabel::paintEvent(QPaintEvent* event) {
    // Only the frame is drawn by the base, which skips QLabel's own paint of the unaltered text.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QString shown = text();
    shown.remove('\r');
    int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                          flags, palette(), isEnabled(), shown, foregroundRole());
}

}  // namespace varnholt
