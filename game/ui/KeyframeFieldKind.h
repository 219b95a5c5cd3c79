// Prefab field kind for the keys of an authored curve, written as the configuration writes them:
// {"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}.
#pragma once

#include "core/Keyframe.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

template <>
struct FieldKind<Corvane::Core::Keyframe> {
    static void Read(FieldReadContext& context, const Json& json, Corvane::Core::Keyframe& field);
};

}  // namespace Engine
