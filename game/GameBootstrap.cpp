/*
 * Takes the game from asset files to a live scene and back. Load fills _db and _template, Start
 * copies the template into the scene, and Stop destroys that copy but keeps both, so Start can run
 * again.
 */
#include "game/GameBootstrap.h"

#include "engine/scene/GameObject.h"
#include "engine/text/Font.h"
#include "game/CoreInitializer.h"
#include "game/GameComponents.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"

namespace Tessel::Pellow {

GameBootstrap::GameBootstrap(Engine::Scene& scene) : _scene(scene), _prefabs(scene) {}

GameBootstrap::~GameBootstrap() {
    Stop();
}

bool GameBootstrap::Load(Engine::Problems& problems) {
    RegisterGameComponents();
    // Success is judged against this count, so problems the caller had collected earlier do not
    // fail the load.
    const size_t before = problems.Count();
    _db = DbLoader::LoadConfiguration(_scene, _prefabs, problems);
    _template = _prefabs.Load(ScenePath, problems);
    if (_template != nullptr && _template->GetComponentInChildren<CoreInitializer>(true) == nullptr)
        problems.Add(ScenePath, "", "expected a CoreInitializer component in the game scene");
    Engine::Font::Check(Engine::Font::DefaultPath, problems);  // every label is drawn with it
    return _db != nullptr && _template != nullptr && problems.Count() == before;
}

CoreInitializer* GameBootstrap::Start() {
    // A second Start while the game is live returns the existing root instead of making another
    // copy.
    if (_db == nullptr || _template == nullptr || _live) return Root();
    // The root starts as soon as it exists, so the configuration goes to the template first and
    // the copy carries it into its start-up.
    _template->GetComponentInChildren<CoreInitializer>(true)->SetDbManager(_db.get());
    _live = Engine::Ref<Engine::GameObject>(_scene.Instantiate(*_template));
    _root = _live->GetComponentInChildren<CoreInitializer>(true);
    return Root();
}

void GameBootstrap::Stop() {
    if (auto* live = _live.Get()) {
        _scene.Destroy(live);
        // Carries out the destruction now, while _db still exists; the destructor relies on this,
        // as the live root holds a plain pointer to the configuration.
        _scene.FlushDestroyed();
    }
    _live = {};
    _root = {};
}

CoreInitializer* GameBootstrap::Root() const {
    return _live ? _root.Get() : nullptr;
}

GlobalState* GameBootstrap::State() const {
    auto* root = Root();
    return root != nullptr ? root->State() : nullptr;
}

}  // namespace Tessel::Pellow
