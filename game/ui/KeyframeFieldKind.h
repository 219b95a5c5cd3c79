// Field kind for authored curves, in prefabs and configuration alike: an array of at least one key
// {"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, in ascending time. Evaluation finds the
// segment by searching the times, so keys out of order are a fault; two keys at one time are one too
// (a zero-length segment jumps to the later key, so the earlier would never show).
#pragma once

#include <string_view>

#include "core/AnimationCurve.h"
#include "core/Keyframe.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

template <>
struct FieldKind<Corvane::Core::AnimationCurve> {
    static constexpr std::string_view Expected =
        "a curve (an array of keys {time, value, inTangent, outTangent} in ascending time)";
    static void Read(FieldReadContext& context, const Json& json, Corvane::Core::AnimationCurve& field);
};

}  // namespace Engine
