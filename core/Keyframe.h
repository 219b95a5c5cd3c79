// One authored key of a keyframed curve: time, value and the slopes on either side.
#pragma once

namespace Corvane::Core {

struct Keyframe {
    float Time = 0.f;
    float Value = 0.f;
    float InTangent = 0.f;
    float OutTangent = 0.f;

    bool operator==(const Keyframe&) const = default;
};

}  // namespace Corvane::Core
