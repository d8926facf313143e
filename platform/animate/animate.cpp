/*
 * A Qt widget that plays a clip's frames in a loop. SetClip stops playback, takes the clip,
 * rewinds to frame 0 and fixes the widget to the first frame's size. SetActive runs a timer whose
 * timeouts call NextFrame, which advances and wraps at LastFrame; paintEvent draws the current
 * frame.
 */
#include "animate.h"

#include <QPainter>

namespace platform::animate {

TAnimate::TAnimate(QWidget* owner) : QWidget(owner) {
    connect(&timer_, &QTimer::timeout, this, &TAnimate::NextFrame);
}

void TAnimate::SetClip(const AnimationClip& clip) {
    timer_.stop();
    clip_ = clip;
    frame_ = 0;
    if (!clip_.frames.isEmpty()) setFixedSize(clip_.frames.first().size());
    update();
}

void TAnimate::SetActive(bool active) {
    if (!active || clip_.frames.isEmpty() || clip_.framesPerSecond <= 0) {
        timer_.stop();
        return;
    }
    // For 12 frames per second the interval is 1000 / 12 = 83 ms. A timer that is already running
    // keeps its old interval.
    if (!timer_.isActive()) timer_.start(1000 / clip_.framesPerSecond);
}

QSize TAnimate::sizeHint() const {
    return clip_.frames.isEmpty() ? QSize(0, 0) : clip_.frames.first().size();
}

int TAnimate::LastFrame() const {
    int count = static_cast<int>(clip_.frames.size());
    // stopFrame_ counts from 1: with 10 frames and stopFrame_ 5 the loop plays frames 0 to 4; 0 or
    // a value past the count plays all of them.
    return stopFrame_ > 0 && stopFrame_ <= count ? stopFrame_ - 1 : count - 1;
}

void TAnimate::NextFrame() {
    // Using >= also wraps a frame_ that lies beyond a lowered last frame.
    frame_ = frame_ >= LastFrame() ? 0 : frame_ + 1;
    update();
}

void TAnimate::paintEvent(QPaintEvent*) {
    if (clip_.frames.isEmpty()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, clip_.frames[frame_]);
}

}  // namespace platform::animate
