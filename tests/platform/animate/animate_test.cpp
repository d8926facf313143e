/*
 * Checks that TAnimate takes the frame size of a five-frame, 20-per-second clip. Once active, it
 * must advance and wrap back after stop frame 3, never passing it.
 */
#include <gtest/gtest.h>

#include "animate.h"

#include <QTest>

using namespace platform::animate;

namespace {

TEST(Animate, PlaysUpToTheStopFrameThenStartsOver) {
    AnimationClip clip;
    for (int i = 0; i < 5; ++i) clip.frames.append(QImage(4, 3, QImage::Format_RGB32));
    clip.framesPerSecond = 20;
    TAnimate animate;
    animate.SetClip(clip);
    animate.SetStopFrame(3);
    EXPECT_EQ(animate.size(), QSize(4, 3));
    EXPECT_FALSE(animate.Active());
    animate.SetActive(true);
    // Frames may be skipped on a busy machine; the loop must still wrap after 3.
    int highest = 1;
    bool wrapped = false;
    // Each wait returns as soon as the frame changes. The loop ends at a wrap or after five
    // seconds without a change.
    for (int last = 1; !wrapped && QTest::qWaitFor([&] { return animate.CurrentFrame() != last; }, 5000);) {
        // A frame lower than the last one seen marks the wrap back.
        wrapped = animate.CurrentFrame() < last;
        last = animate.CurrentFrame();
        highest = std::max(highest, last);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(highest, 3);
    animate.SetActive(false);
    EXPECT_FALSE(animate.Active());
}

}  // namespace
