// TAnimate: an animation control that plays a clip (frames of one size at a
// fixed rate) in a loop from its first frame to its stop frame.
#pragma once

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace platform::animate {

struct AnimationClip {
    QList<QImage> frames;
    int framesPerSecond = 6;
};

class TAnimate : public QWidget {
    Q_OBJECT
public:
    explicit TAnimate(QWidget* owner = nullptr);

    // Loads clip (stopped, at its first frame); the control takes the frames' size.
    void SetClip(const AnimationClip& clip);
    // The last frame played, counted from 1; 0 plays up to the clip's end.
    void SetStopFrame(int frame) { stopFrame_ = frame; }

    bool Active() const { return timer_.isActive(); }
    void SetActive(bool active);
    int CurrentFrame() const { return frame_ + 1; }  // counted from 1
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void NextFrame();
    int LastFrame() const;

    AnimationClip clip_;
    int stopFrame_ = 0;
    int frame_ = 0;
    QTimer timer_;
};

}  // namespace platform::animate
