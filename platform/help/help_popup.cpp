/*
 * Builds a popup window from an HH_POPUP record, taking its colours, font and margins from the
 * record and showing its text plain and wrapped. It is placed centred under the record's point and
 * kept on that point's screen. It deletes itself on close and closes on any click, any key, or on
 * losing activation after having had it.
 */
#include "help_popup.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace platform::help {

namespace {

constexpr int kDefaultMargin = 8;
constexpr int kMaxTextWidth = 360;

// A colour as the record holds it (0x00BBGGRR), or -1 for the default.
bool ApplyColour(QPalette& palette, QPalette::ColorRole role, int colour) {
    if (colour < 0)
        return false;
    // Example: 0x00FF0000 gives red 0, green 0, blue 255.
    palette.setColor(role, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    return true;
}

int MarginOr(int value) { return value < 0 ? kDefaultMargin : value; }

// "face name, point size, character set, BOLD ITALIC UNDERLINE", each part optional.
QFont FontOf(const QString& spec, QFont font) {
    QStringList parts = spec.split(u',');
    // value() gives an empty string for a missing part, so a spec of just "Arial" sets only the
    // family.
    if (!parts.value(0).trimmed().isEmpty())
        font.setFamily(parts[0].trimmed());
    bool ok = false;
    // A size that is not a positive integer keeps the inherited size.
    int points = parts.value(1).trimmed().toInt(&ok);
    if (ok && points > 0)
        font.setPointSize(points);
    QString style = parts.value(3).toUpper();
    // Each style flag is set or cleared, so a spec without a fourth part clears bold, italic and
    // underline.
    font.setBold(style.contains(QLatin1String("BOLD")));
    font.setItalic(style.contains(QLatin1String("ITALIC")));
    font.setUnderline(style.contains(QLatin1String("UNDERLINE")));
    return font;
}

}  // namespace

THelpPopup::THelpPopup(const HH_POPUP& popup) : QFrame(nullptr, Qt::Popup), point_(popup.pt) {
    setObjectName(QStringLiteral("HelpPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);

    // Starts from the tooltip palette, so a colour of -1 keeps the tooltip look.
    QPalette colours = QToolTip::palette();
    setAutoFillBackground(true);
    ApplyColour(colours, QPalette::Window, popup.clrBackground);
    ApplyColour(colours, QPalette::WindowText, popup.clrForeground);
    setPalette(colours);

    auto* text = new QLabel(popup.pszText, this);
    text->setObjectName(QStringLiteral("HelpPopupText"));
    // PlainText keeps any markup in the text from being rendered.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMaximumWidth(kMaxTextWidth);
    if (!popup.pszFont.isEmpty())
        text->setFont(FontOf(popup.pszFont, text->font()));
    auto* layout = new QVBoxLayout(this);
    const QRect& m = popup.rcMargins;
    // A negative margin falls back to 8 pixels; 0 is kept as 0.
    layout->setContentsMargins(MarginOr(m.left()), MarginOr(m.top()), MarginOr(m.right()), MarginOr(m.bottom()));
    layout->addWidget(text);
}

void THelpPopup::Popup() {
    adjustSize();
    show();  // the frame's size is known once the window exists
    QRect frame = frameGeometry();
    // Example: a 200-pixel-wide frame at point (500, 300) starts at x 400, y 300.
    frame.moveTo(point_.x() - frame.width() / 2, point_.y());
    // screenAt gives null for a point on no screen, and then the position is left unclamped.
    if (QScreen* screen = QGuiApplication::screenAt(point_)) {
        QRect room = screen->availableGeometry();
        // The max keeps the clamp range valid when the frame is wider or taller than the room,
        // pinning it to the left or top edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

void THelpPopup::mousePressEvent(QMouseEvent*) { close(); }

void THelpPopup::keyPressEvent(QKeyEvent*) { close(); }

void THelpPopup::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // The popup may not be active yet when first shown, so only losing activation after it has
    // been active closes it.
    if (isActiveWindow())
        wasActive_ = true;
    else if (wasActive_)
        close();
}

}  // namespace platform::help
