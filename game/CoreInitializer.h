// The game root: the scene component that builds the global state and the systems when it is created,
// steps every system once per frame in their fixed order, and tears both down when it is destroyed.
//
// Start-up runs in Awake, which the scene calls as soon as the component exists, so the loaded
// configuration is given to a template first and the game root is a copy of it:
//   auto& root = scene.CreateTemplate("Game").AddComponent<CoreInitializer>();   // no callbacks yet
//   root.SetDbManager(db.get()); root.SetReferences(camera, canvas, sfx, music);
//   scene.Instantiate(root);                                                    // starts the game
// A prefab may author "_camera", "_canvas", "_source" and "_backgroundSource"; a root without a
// configuration logs an error and stays idle.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRemap.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/GlobalState.h"
#include "game/systems/SystemList.h"

namespace Tessel::Pellow {

class DbManager;

class CoreInitializer final : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_camera", _camera);
        v.Field("_canvas", _canvas);
        v.Field("_source", _source);
        v.Field("_backgroundSource", _backgroundSource);
        // Set by whoever builds the scene, never authored: a copy of a template that was given them
        // carries them into its Awake.
        if constexpr (std::is_same_v<V, Engine::FieldCopier>) {
            v.Field("_dbManager", _dbManager);
            v.Field("_additionalSystems", _additionalSystems);
        }
    }

    // Makes the component known to prefab files under its own name.
    static void RegisterComponent();

    void SetDbManager(Tessel::Pellow::DbManager* dbManager) { _dbManager = dbManager; }
    void SetReferences(Engine::Ref<Engine::Gfx::Camera> camera, Engine::Ref<Engine::Transform> canvas,
                       Engine::Ref<Engine::AudioSource> source,
                       Engine::Ref<Engine::AudioSource> backgroundSource);

    // Rows merged into the frame order at their positions (development tools, test probes).
    void SetAdditionalSystems(std::vector<Systems::SystemListEntry> entries) {
        _additionalSystems = std::move(entries);
    }

    // Absent before Awake and after OnDestroy.
    GlobalState* State() const { return _state.get(); }
    const Systems::SystemList& GameSystems() const { return _systems; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Gfx::Camera> _camera;
    Engine::Ref<Engine::Transform> _canvas;
    Tessel::Pellow::DbManager* _dbManager = nullptr;
    Engine::Ref<Engine::AudioSource> _source;
    Engine::Ref<Engine::AudioSource> _backgroundSource;
    std::unique_ptr<GlobalState> _state;
    Systems::SystemList _systems;
    std::vector<Systems::SystemListEntry> _additionalSystems;
};

}  // namespace Tessel::Pellow
