/*
 * Empties the level progress channel into the shared analytics client each frame, then gives the
 * client its own update.
 */
#include "game/systems/analytics/AnalyticsSystem.h"

#include "engine/analytics/AnalyticsClient.h"
#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

using Engine::Analytics::AnalyticsClient;
using Events::LevelProgressAnalyticEvent;
using Framework::ChannelBus;
using Framework::ChannelHelper;

// Level 7 gives "Level_7", without zero padding.
std::string AnalyticsSystem::ProgressionName(int32_t level) {
    return "Level_" + std::to_string(level);
}

void AnalyticsSystem::Init(GlobalState&) {
    AnalyticsClient::Instance().Initialize(Engine::Analytics::AnalyticsSettings::Load());
}

void AnalyticsSystem::Refresh(GlobalState&) {
    AnalyticsClient& client = AnalyticsClient::Instance();
    const auto& channel = ChannelBus<LevelProgressAnalyticEvent>::Channel;
    // Testing before each Pull guarantees that the option holds an event, so Value is read without
    // checking HasValue. Several queued events go out in one frame, in push order.
    while (ChannelHelper::CanDrain(channel)) {
        const LevelProgressAnalyticEvent event = ChannelHelper::Pull(channel).Value;
        // The game's statuses carry the service's own wire values, so the cast keeps their meaning.
        client.SendProgression(static_cast<Engine::Analytics::ProgressionStatus>(event.Status),
                               ProgressionName(event.Level));
    }
    // Runs on frames without events too, and after the loop, so this frame's events are already
    // handed over.
    client.Update();
}

void AnalyticsSystem::Dispose(GlobalState&) {}

}  // namespace Tessel::Pellow::Systems
