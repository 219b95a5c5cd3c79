// The simulation state of the running level: counts, the player, the camp's records, the bag and the
// per-frame fire lines. Created once with the global state; a level change clears and refills it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>

#include "core/Option.h"
#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "game/systems/battle/CollisionInfo.h"
#include "game/systems/battle/Exchanger.h"
#include "game/systems/battle/LootPoint.h"
#include "game/systems/battle/MeltingParams.h"
#include "game/systems/battle/Player.h"
#include "game/systems/battle/PlayerParams.h"
#include "game/systems/battle/ResourceMachine.h"
#include "game/systems/battle/ResourceMachineProcess.h"
#include "game/systems/battle/Shop.h"
#include "game/systems/battle/SleepPoint.h"
#include "game/systems/processes/PlayerProcessDescription.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/snow/Field.h"
#include "game/systems/snow/SnowGrid.h"
#include "game/systems/snow/SnowVertexWeights.h"

namespace Tessel::Pellow::Systems {

class BattleState {
public:
    static constexpr int ActiveProcessDataBytesLength = 32;
    static constexpr float ProcessDelay = 0.045f;
    static constexpr float LootDelay = 0.002f;
    static constexpr float KeyFlyDelay = 0.1f;
    static constexpr float SpeedBurnoutSpeed = -0.105f;
    static constexpr float SleepPointCooldown = 15.0f;

    BattleState() = default;
    BattleState(const BattleState&) = delete;
    BattleState& operator=(const BattleState&) = delete;
    // The buffers are released by Dispose, never by the destructor: the owner decides when (after the
    // jobs that may still read them are complete).
    ~BattleState() = default;

    float ProcessSpeedMultiplier = 0.0f;
    float LootCollectDuration = 0.0f;
    int32_t BagCapacity = 0;
    int32_t IslandId = 0;
    int32_t ActiveGun = 0;
    int32_t UsedKeyGems = 0;
    int32_t KeyGemsCondition = 0;
    float LastSleepTime = 0.0f;
    Systems::Field Field;  // set at level spawn
    Systems::CollisionInfo CollisionInfo;
    float LastProcessDataTime = 0.0f;
    glm::vec3 LevelEndPoint{0.0f};
    Engine::JobArray<int32_t> Resources;  // count per CurrencyType value
    Engine::JobArray<Systems::Player> Player;
    Engine::JobArray<Systems::MeltingParams> MeltingParams;
    Engine::JobArray<Systems::PlayerParams> PlayerParams;
    Engine::JobArray<glm::vec3> PlayerMovementInfo;  // joystick direction x, y and deflection squared
    Engine::JobList<Systems::Exchanger> Exchangers;
    Engine::JobList<Systems::ResourceMachine> ResourceMachines;
    Engine::JobList<Systems::LootPoint> PersistentLootPoints;
    Engine::JobList<Systems::Shop> Shops;
    Engine::JobList<glm::vec3> KeyGemsLoot;
    Engine::JobList<Systems::SleepPoint> SleepPoints;
    Engine::JobList<Systems::ResourceMachineProcess> ResourceMachineProcesses;
    Engine::JobList<Systems::CurrencyType> PlayerBag;
    // One slot per field cell (index x + y * field width), null where the cell has no patch.
    std::vector<std::unique_ptr<Systems::SnowGrid>> SnowGrid;
    Engine::JobList<int32_t> TouchedSnowGrids;
    Engine::JobList<int32_t> UpdatedSnowGrids;                       // patches ready to upload
    Engine::JobArray<Systems::SnowVertexWeights> SnowVertexWeights;  // shared by every patch
    Engine::JobArray<uint16_t> BaseSnowLevels;  // [0] melted, [1] full: targets of links with no neighbour
    Corvane::Core::Option<int32_t> ActiveShop;
    Engine::JobArray<int32_t> PurchasedBoosts;  // purchase count per boost entry
    Engine::JobArray<int32_t> PurchasedGuns;    // 1 per owned gun
    bool FireActive = false;
    float GunFireLength = 0.0f;
    float GunHeatRate = 0.0f;
    float TotalFirePropagation = 0.0f;
    Engine::JobList<glm::vec3> FireStartPositions;
    Engine::JobList<glm::vec3> FireDirections;
    Corvane::Core::Option<PlayerProcessDescription> ActiveProcess;  // empty while the player is free
    // ActiveProcessDataBytesLength bytes, persistent, never cleared: a new process overwrites what it uses.
    void* ActiveProcessData = nullptr;
    Corvane::Core::Option<glm::vec3> PortalPoint;
    float PortalArrowTime = 0.0f;

    // Paced transfers compare real time since start-up with the last transfer.
    bool CanStartProcess() const;
    bool CanLoot() const;
    bool CanApplyKey() const;
    // Nothing new starts while a process runs.
    bool CanExchange() const { return !ActiveProcess.HasValue; }

    // The payload of the running process is a record of its type at the start of ActiveProcessData.
    // Copied in and out byte-wise, so the raw block never has to hold a live object of the type.
    template <class T>
    void WriteActiveProcessData(const T& payload) const {
        CheckPayload<T>();
        std::memcpy(ActiveProcessData, &payload, sizeof(T));
    }
    template <class T>
    T ReadActiveProcessData() const {
        CheckPayload<T>();
        T payload;
        std::memcpy(&payload, ActiveProcessData, sizeof(T));
        return payload;
    }

    // Entry 0 of the one-entry buffers, by reference: writes change the state.
    Systems::Player& ActivePlayerPtr() const;
    Systems::PlayerParams& ActivePlayerParamsPtr() const;
    Systems::MeltingParams& MeltingParamsPtr() const;

    // Releases every buffer that is allocated and leaves its handle empty, so disposing twice is safe.
    void Dispose();

private:
    template <class T>
    static constexpr void CheckPayload() {
        static_assert(std::is_trivially_copyable_v<T>, "process payloads are plain records");
        static_assert(sizeof(T) <= ActiveProcessDataBytesLength, "a process payload must fit the block");
    }
};

}  // namespace Tessel::Pellow::Systems
