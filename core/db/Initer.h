// A scene component that initialises a list of other components (anything implementing IInitializer,
// other Initers included), either when it is created or when its owner asks.
//
// Prefab use: {"type": "Initer", "_initOnStart": true, "_initers": [{"_component": "Body"}]}
// Register once before loading prefabs: Initer::RegisterComponent().
#pragma once

#include <vector>

#include "core/db/IInitializer.h"
#include "core/db/SerializedComponent.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Corvane::Core::Initialization {

class Initer : public Engine::Component, public IInitializer {
public:
    class SerializedInterface : public Serialization::SerializedComponent<IInitializer> {
    public:
        Engine::Ref<Engine::Component> _component;

        Engine::Component* Component() const override { return _component.Get(); }

        template <class V>
        void Reflect(V& v) {
            v.Field("_component", _component);
        }
    };

    bool _initOnStart = false;
    std::vector<SerializedInterface> _initers;

    // Init() on every listed component that implements IInitializer, in list order; absent entries and
    // other components are skipped. A chain that leads back to an Initer already running is cut there,
    // so an authored loop initialises each member once instead of recursing without end.
    void Init() override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_initOnStart", _initOnStart);
        v.Field("_initers", _initers);
    }

    // Makes the type available to prefab files under the name "Initer".
    static void RegisterComponent();

protected:
    void Awake() override;

private:
    bool _running = false;
};

}  // namespace Corvane::Core::Initialization

template <>
struct Engine::FieldKind<Corvane::Core::Initialization::Initer::SerializedInterface> {
    static void Read(FieldReadContext& context, const Json& json,
                     Corvane::Core::Initialization::Initer::SerializedInterface& field) {
        Corvane::Core::Serialization::Detail::ReadComponentReference<
            Corvane::Core::Initialization::IInitializer>(context, json, field._component, "IInitializer");
    }
};
