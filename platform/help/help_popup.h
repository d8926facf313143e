// The text pop-up of context help: a small framed note whose top centre sits
// at a screen point, closed by a click, a key or the loss of focus.
#pragma once

#include "html_help.h"

#include <QFrame>

namespace platform::help {

class THelpPopup : public QFrame {
    Q_OBJECT
public:
    // Shows nothing yet; Popup() shows it.
    explicit THelpPopup(const HH_POPUP& popup);
    // Shows the note with its top centre at the record's point, moved only as
    // far as needed to keep it on that point's screen.
    void Popup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPoint point_;
    bool wasActive_ = false;  // focus it had and then lost closes it
};

}  // namespace platform::help
