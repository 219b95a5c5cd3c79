// The configuration root: every database of the game, reached through its read-only property. Loaded
// from assets/db/DbManager.json by DbLoader (which also owns the validation); Init indexes the tables
// and binds the object pools, once, right after the global state is built.
//
// Usage:
//   Engine::Problems problems;
//   std::unique_ptr<DbManager> db = DbLoader::LoadConfiguration(scene, prefabs, problems);
//   if (!db) Engine::ExitWithProblems(problems);   // one line per problem, exit code 2
//   db->Init();
// The manager owns every asset it refers to; the templates belong to the scene (through the prefab
// loader), which must outlive it.
#pragma once

#include <memory>
#include <vector>

#include "game/db/AudioDb.h"
#include "game/db/CameraSettings.h"
#include "game/db/ExchangerDb.h"
#include "game/db/GunDb.h"
#include "game/db/ObserveSettings.h"
#include "game/db/PlayerBoostDb.h"
#include "game/db/PlayerDb.h"
#include "game/db/SafeAreaDb.h"
#include "game/db/ShopDb.h"
#include "game/db/SleepPlaceDb.h"
#include "game/db/UIDb.h"
#include "game/db/VfxDb.h"

namespace Tessel::Pellow {

class DbLoader;

class DbManager {
public:
    DbManager() = default;
    DbManager(const DbManager&) = delete;
    DbManager& operator=(const DbManager&) = delete;

    const Pellow::UIDb& UIDb() const { return *_uiDb; }
    const CameraSettings& CameraSetup() const { return _cameraSetup; }
    const Pellow::AudioDb& AudioDb() const { return *_audioDb; }
    const Pellow::PlayerDb& PlayerDb() const { return *_playerDb; }
    const Pellow::ExchangerDb& ExchangerDb() const { return *_exchangerDb; }
    const Pellow::SleepPlaceDb& SleepPlaceDb() const { return *_sleepPlaceDb; }
    const Pellow::SafeAreaDb& SafeAreaDb() const { return *_safeAreaDb; }
    const Pellow::ShopDb& ShopDb() const { return *_shopDb; }
    const Pellow::GunDb& GunDb() const { return *_gunDb; }
    const Pellow::VfxDb& VfxDb() const { return *_vfxDb; }
    const Pellow::PlayerBoostDb& PlayerBoostDb() const { return *_playerBoostDb; }
    const Pellow::ObserveSettings& ObserveSettings() const { return *_observeSettings; }

    // In this order: UI popup ids, the UI pools, players, exchangers, boosts, the highlight pools,
    // sleep points, shops, guns, camp layouts. The audio and effect tables need nothing.
    void Init();
    // Nothing to release: the assets live as long as the manager.
    void Dispose() {}

private:
    friend class DbLoader;

    Pellow::UIDb* _uiDb = nullptr;
    CameraSettings _cameraSetup;
    Pellow::AudioDb* _audioDb = nullptr;
    Pellow::PlayerDb* _playerDb = nullptr;
    Pellow::ExchangerDb* _exchangerDb = nullptr;
    Pellow::SleepPlaceDb* _sleepPlaceDb = nullptr;
    Pellow::SafeAreaDb* _safeAreaDb = nullptr;
    Pellow::ShopDb* _shopDb = nullptr;
    Pellow::GunDb* _gunDb = nullptr;
    Pellow::VfxDb* _vfxDb = nullptr;
    Pellow::PlayerBoostDb* _playerBoostDb = nullptr;
    Pellow::ObserveSettings* _observeSettings = nullptr;

    // Every loaded asset, once each (assets referenced twice are shared, as in the editor).
    std::vector<std::shared_ptr<void>> _assets;
};

}  // namespace Tessel::Pellow
