// A label that keeps its text as given but draws a line feed and carriage
// return pair as one line break, as the Windows label does, instead of
// drawing the carriage return as a blank at the start of the next line.
#pragma once

#include <QLabel>

namespace varnholt {

class TLineBreakLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnholt
