// A camp layout: the player's start, the snow arrow, the buildings to place and the walkable camp circle
// and bridge. Only layout 0 is played.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "core/db/IIndexedEntry.h"
#include "game/db/SafeAreaSpawnInfo.h"
#include "game/systems/battle/CircleCollider.h"
#include "game/systems/battle/RectCollider.h"

namespace Tessel::Pellow {

class DbLoader;

class SafeAreaSetup : public Corvane::Core::IIndexedEntry {
public:
    glm::vec3 PlayerStartPoint() const { return _playerStartPoint; }
    glm::vec3 LevelEndPoint() const { return _levelEndPoint; }
    glm::vec3 SnowStartPoint() const { return _snowStartPoint; }
    glm::vec3 SnowArrowPoint() const { return _snowArrowPoint; }
    const std::vector<SafeAreaSpawnInfo>& Exchangers() const { return _exchangers; }
    const std::vector<SafeAreaSpawnInfo>& Shops() const { return _shops; }
    const std::vector<SafeAreaSpawnInfo>& SleepPoints() const { return _sleepPoints; }
    const Systems::RectCollider& BridgeCollider() const { return _bridgeCollider; }
    const Systems::CircleCollider& CampCollider() const { return _campCollider; }
    int Id() const { return _id; }

    void InitIndex(int id) override { _id = id; }

    // The points of a camp layout; the buildings (ids into other tables) and the colliders are read by
    // the loader.
    template <class V>
    void Reflect(V& v) {
        v.Field("_playerStartPoint", _playerStartPoint);
        v.Field("_levelEndPoint", _levelEndPoint);
        v.Field("_snowStartPoint", _snowStartPoint);
        v.Field("_snowArrowPoint", _snowArrowPoint);
    }

private:
    friend class DbLoader;

    glm::vec3 _playerStartPoint{0.0f};
    glm::vec3 _levelEndPoint{0.0f};   // not read: level building picks the end
    glm::vec3 _snowStartPoint{0.0f};  // not read
    glm::vec3 _snowArrowPoint{0.0f};
    std::vector<SafeAreaSpawnInfo> _exchangers;
    std::vector<SafeAreaSpawnInfo> _shops;
    std::vector<SafeAreaSpawnInfo> _sleepPoints;
    Systems::RectCollider _bridgeCollider;
    Systems::CircleCollider _campCollider;
    int _id = 0;
};

}  // namespace Tessel::Pellow
