/*
 * Reports the game to the page as text, reading the state through const references. The status
 * JSON grows in stages: fixed keys first, then those whose source exists at that moment, so its
 * consumers must accept missing "overlay", "phase", "level", "resources" and "player" keys. The
 * grid text depends only on the seed, the level and the configured field settings.
 */
#include "app/WebMainSupport.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/DebugOverlay.h"
#include "engine/base/Time.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/UIDb.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/ui/PausePopup.h"
#include "game/ui/StartPopup.h"
#include "game/utils/FieldGeneration/SlowGenerator.h"

namespace Tessel::Pellow::App {

std::string WebStatusJson(const GameBootstrap& game, const WebHostState& host, const DebugOverlay* overlay) {
    // False for a null overlay, so testing this flag also guards the dereferences further down.
    const bool debugOverlay = overlay != nullptr && overlay->Visible();
    nlohmann::json status = {{"frames", host.Frames},
                             {"gameTime", Engine::Time::GameTime()},
                             {"realTime", Engine::Time::RealTimeSinceStartup()},
                             {"timeScale", Engine::Time::TimeScale()},
                             {"drawable", {host.Drawable.x, host.Drawable.y}},
                             {"contextLost", host.ContextLost},
                             {"contextRestores", host.ContextRestores},
                             {"covered", host.Covered},
                             {"startup",
                              {{"firstFrameMs", host.FirstFrameMs},
                               {"pictureMs", host.PictureMs},
                               {"longestFrameMs", host.LongestStartFrameMs},
                               {"frames", host.StartFrames},
                               {"parallelCompile", host.ParallelCompile}}},
                             {"debugOverlay", debugOverlay}};
    // Which screen, if any, holds the game until the player taps.
    bool startWaits = false, pauseWaits = false;
    // With no scene root both flags stay false, and they are still written.
    if (const Engine::GameObject* root = game.SceneRoot()) {
        for (const auto* popup : root->GetComponentsInChildren<UI::StartPopup>())
            startWaits = startWaits || (popup->Active() && popup->WaitsForInput());
        for (const auto* popup : root->GetComponentsInChildren<UI::PausePopup>())
            pauseWaits = pauseWaits || (popup->Active() && popup->WaitsForInput());
    }
    // An overlay that is shown but has not refreshed yet has no figures to report, so the key
    // stays out.
    if (debugOverlay && overlay->Refreshes() > 0) {
        const DebugFrameStats& stats = overlay->Stats();
        status["overlay"] = {{"frameMs", stats.FrameMs},
                             {"draws", stats.DrawCalls},
                             {"allocs", stats.Allocations},
                             {"allocsBetween", stats.AllocationsBetween},
                             {"refreshes", overlay->Refreshes()}};
    }
    status["startWaits"] = startWaits;
    status["pauseWaits"] = pauseWaits;
    if (const GlobalState* state = game.State()) {
        status["phase"] = ToString(state->Phase);
        status["level"] = state->BattleState.IslandId;
        const auto& resources = state->BattleState.Resources;
        // Counts go out in index order without names. A created but empty container gives [], an
        // uncreated one no key.
        if (resources.IsCreated()) {
            auto& counts = status["resources"] = nlohmann::json::array();
            for (int i = 0; i < resources.Length(); ++i)
                counts.push_back(resources[i]);
        }
        if (state->BattleState.Player.IsCreated()) {
            const auto& p = state->BattleState.ActivePlayerPtr().Position;
            status["player"] = {p.x, p.y, p.z};
        }
    }
    return status.dump();
}

std::string FieldGridHashText(const DbManager& db, uint32_t seed, int level) {
    const auto config = Systems::LevelBuilder::FieldConfig(db.UIDb().SnowFieldConfig(), level);
    auto grid = Utils::FieldGeneration::SlowGenerator::GenerateField(seed, config);
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < grid.Length(); ++i) {
        // Only the low byte of a cell is hashed: 258 counts as 2, and -1 as 255. The XOR must
        // precede the multiplication, as FNV-1a has it; swapping them changes the fingerprints.
        hash ^= static_cast<uint64_t>(static_cast<int32_t>(grid[i])) & 0xffu;
        hash *= 1099511628211ull;
    }
    // Released by hand, after the loop's last read; a return added above would skip it.
    grid.Dispose();
    char text[64];
    // Zero-padding keeps the hash at 16 digits, so texts compare directly. The longest result, two
    // 11-character ints, two separators and the hash, takes 41 bytes with its terminator.
    std::snprintf(text, sizeof text, "%dx%d:%016llx", config.FieldWidth, config.FieldHeight,
                  static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace Tessel::Pellow::App
