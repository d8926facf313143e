// The update-check dialog's clip: a computer sending to a turning globe,
// 29 frames of 80 by 50 pixels at 6 frames a second, drawn in code.
#pragma once

#include "animate.h"

namespace varnholt {

platform::animate::AnimationClip UpdateCheckClip();

}  // namespace varnholt
