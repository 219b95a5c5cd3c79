// An authored keyframed curve as the configuration holds it: keys in ascending time. Jobs do not read
// it directly; NativeCurveHelper::ToNative packs it into one flat block they can evaluate.
#pragma once

#include <vector>

#include "core/Keyframe.h"

namespace Corvane::Core {

struct AnimationCurve {
    std::vector<Keyframe> Keys;

    int Length() const { return static_cast<int>(Keys.size()); }
};

}  // namespace Corvane::Core
