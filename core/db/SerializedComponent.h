// An authored reference to a scene component that is meant to implement an interface T. Components
// cannot be typed by interface in a prefab file, so the reference holds a plain component and the
// interface is checked when it is used (GetItem).
//
// In a prefab file a reference is an object with one key: {"_component": "Body/Door"} (a path from the
// prefab root, "" for the root) or {"_component": null}. The loader binds the first component on that
// object that implements T, and reports an object without one.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Corvane::Core::Serialization {

template <typename T>
class SerializedComponent {
public:
    virtual ~SerializedComponent() = default;

    // The referenced component; the base refers to nothing.
    virtual Engine::Component* Component() const { return nullptr; }

    // The component as a T, or nullptr when there is none or it does not implement T.
    T* GetItem() const {
        Engine::Component* component = Component();
        return component ? dynamic_cast<T*>(component) : nullptr;
    }
};

namespace Detail {

// Reads {"_component": path-or-null} into `field`, accepting only components that implement T.
template <typename T>
void ReadComponentReference(Engine::FieldReadContext& context, const Engine::Json& json,
                            Engine::Ref<Engine::Component>& field, std::string_view interfaceName) {
    if (!json.is_object()) {
        context.Problem("an object {\"_component\": path}, got " + Engine::FieldReadContext::Describe(json));
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "_component") continue;
        Engine::FieldReadContext::Scope scope(context, it.key());
        context.Problem("a known field of a component reference (_component), got unknown key \"" + it.key() +
                        "\"");
    }
    const auto found = json.find("_component");
    if (found == json.end()) {
        context.Problem("the key \"_component\" (a path or null)");
        return;
    }
    // Named after the interface so a miss reads "an object with a IInitializer component".
    static Engine::ComponentType kind = [&] {
        Engine::ComponentType type;
        type.Name = std::string(interfaceName);
        return type;
    }();
    Engine::RefTarget target;
    target.TargetKind = Engine::RefTarget::Kind::Component;
    target.ComponentKind = &kind;
    target.Matches = [](const Engine::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    Engine::FieldReadContext::Scope scope(context, "_component");
    context.ReadReference(*found, target, [&field](Engine::SceneObject* object) {
        field = Engine::Ref<Engine::Component>(static_cast<Engine::Component*>(object));
    });
}

}  // namespace Detail

}  // namespace Corvane::Core::Serialization
