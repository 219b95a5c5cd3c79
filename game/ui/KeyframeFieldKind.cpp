#include "game/ui/KeyframeFieldKind.h"

namespace Engine {

void FieldKind<Corvane::Core::Keyframe>::Read(FieldReadContext& context, const Json& json,
                                              Corvane::Core::Keyframe& field) {
    if (!json.is_object()) {
        context.Problem("a curve key {\"time\", \"value\", \"inTangent\", \"outTangent\"}, got " +
                        FieldReadContext::Describe(json));
        return;
    }
    struct Member {
        const char* Name;
        float* Value;
    };
    const Member members[] = {{"time", &field.Time},
                              {"value", &field.Value},
                              {"inTangent", &field.InTangent},
                              {"outTangent", &field.OutTangent}};
    for (const Member& member : members) {
        FieldReadContext::Scope scope(context, member.Name);
        const auto it = json.find(member.Name);
        if (it == json.end()) {
            context.Problem("a number");
            continue;
        }
        FieldKind<float>::Read(context, *it, *member.Value);
    }
    for (const auto& [key, value] : json.items()) {
        bool known = false;
        for (const Member& member : members)
            known = known || key == member.Name;
        if (!known) {
            FieldReadContext::Scope scope(context, key);
            context.Problem("one of \"time\", \"value\", \"inTangent\", \"outTangent\"");
        }
    }
}

}  // namespace Engine
