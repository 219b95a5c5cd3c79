// A scene component that asks a list of other components (anything implementing IDisposer, other
// Disposers included) to release their resources, either when it is destroyed or when its owner asks.
//
// Prefab use: {"type": "Disposer", "_autoDispose": true, "_dispossers": [{"_component": "Body"}]}
// Register once before loading prefabs: Disposer::RegisterComponent().
#pragma once

#include <vector>

#include "core/db/IDisposer.h"
#include "core/db/SerializedComponent.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Corvane::Core::Initialization {

class Disposer : public Engine::Component, public IDisposer {
public:
    class SerializedDisposser : public Serialization::SerializedComponent<IDisposer> {
    public:
        Engine::Ref<Engine::Component> _component;

        Engine::Component* Component() const override { return _component.Get(); }

        template <class V>
        void Reflect(V& v) {
            v.Field("_component", _component);
        }
    };

    bool _autoDispose = false;
    std::vector<SerializedDisposser> _dispossers;

    // ReleaseResources() on every listed component that implements IDisposer, in list order; absent
    // entries and other components are skipped, and a loop back to a running Disposer is cut.
    void ReleaseResources() override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_autoDispose", _autoDispose);
        v.Field("_dispossers", _dispossers);
    }

    // Makes the type available to prefab files under the name "Disposer".
    static void RegisterComponent();

protected:
    void OnDestroy() override;

private:
    bool _running = false;
};

}  // namespace Corvane::Core::Initialization

template <>
struct Engine::FieldKind<Corvane::Core::Initialization::Disposer::SerializedDisposser> {
    static void Read(FieldReadContext& context, const Json& json,
                     Corvane::Core::Initialization::Disposer::SerializedDisposser& field) {
        Corvane::Core::Serialization::Detail::ReadComponentReference<
            Corvane::Core::Initialization::IDisposer>(context, json, field._component, "IDisposer");
    }
};
