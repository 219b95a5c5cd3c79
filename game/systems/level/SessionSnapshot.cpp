/*
 * Copies the player's lasting progress out of the battle state, turns it into checked JSON text
 * and back, and applies it to a running game. Capture and Serialize form the way out, Parse and
 * Restore the way in. Parse judges the text alone: form, version, check and ranges. Restore judges
 * the values against the game's own tables, and does so before its first change. It then rebuilds
 * the field if the level differs, applies upgrades, and overwrites counts and guns, in that order,
 * because applying upgrades may itself touch the counts.
 */
#include "game/systems/level/SessionSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/PlayerBoostBase.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/SyncPlayerWeaponSwapEvent.h"
#include "game/events/UIRefreshLevelEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;

// Far beyond any real session, small enough that a damaged value cannot make the game build
// absurd fields or allocate without bound.
constexpr int MaxLevel = 100000;
// Limits each list before its values are copied, and bounds the active gun, which is an index into
// one of those lists.
constexpr size_t MaxEntries = 1024;

// An array that was not created gives an empty list, which is why Capture tests the size before it
// clears the keys.
std::vector<int32_t> ToVector(const Engine::JobArray<int32_t>& array) {
    std::vector<int32_t> values;
    if (!array.IsCreated()) return values;
    values.reserve(static_cast<size_t>(array.Length()));
    for (int i = 0; i < array.Length(); ++i)
        values.push_back(array[i]);
    return values;
}

// The JSON library keeps object keys sorted, so the dumped text, and with it the check, does not
// depend on the order or spacing of the stored text.
nlohmann::json Payload(const SessionSnapshot& s) {
    return {{"level", s.Level},
            {"resources", s.Resources},
            {"boosts", s.Boosts},
            {"guns", s.Guns},
            {"activeGun", s.ActiveGun}};
}

// FNV-1a over the payload's compact text: catches damage and hand edits, not a deliberate forgery
// (a session of one's own browser tab is the player's to change).
std::string Check(const nlohmann::json& payload) {
    // Unsigned arithmetic wraps at 64 bits, which the hash relies on.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : payload.dump()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Room for 16 hex digits and the closing zero; the format pads with zeros, so the text has the
    // same length for any hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool ReadCounts(const nlohmann::json& payload, const char* key, std::vector<int32_t>& out, std::string& why) {
    const auto it = payload.find(key);
    if (it == payload.end() || !it->is_array() || it->size() > MaxEntries) {
        why = std::string("\"") + key + "\" is not a list of counts";
        return false;
    }
    out.clear();
    for (const auto& value : *it) {
        // Compared as 64-bit before narrowing: 3000000000 is refused instead of wrapping to a
        // negative count. A fraction such as 2.0 is no integer to the library and is refused too.
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > INT32_MAX) {
            why = std::string("\"") + key + "\" holds a value that is no count";
            return false;
        }
        out.push_back(static_cast<int32_t>(value.get<int64_t>()));
    }
    return true;
}

}  // namespace

SessionSnapshot SessionSnapshot::Capture(const GlobalState& state) {
    const BattleState& battle = state.BattleState;
    SessionSnapshot s;
    s.Level = battle.IslandId;
    s.Resources = ToVector(battle.Resources);
    // Keys belong to the level being played; the level starts afresh without them.
    if (static_cast<int>(s.Resources.size()) > static_cast<int>(CurrencyType::Keys))
        s.Resources[static_cast<size_t>(CurrencyType::Keys)] = 0;
    s.Boosts = ToVector(battle.PurchasedBoosts);
    s.Guns = ToVector(battle.PurchasedGuns);
    s.ActiveGun = battle.ActiveGun;
    return s;
}

std::string SessionSnapshot::Serialize() const {
    const nlohmann::json payload = Payload(*this);
    return nlohmann::json{
        {"game", GameName}, {"version", FormatVersion}, {"data", payload}, {"check", Check(payload)}}
        .dump();
}

std::optional<SessionSnapshot> SessionSnapshot::Parse(std::string_view text, std::string& why) {
    // The false argument turns off exceptions for malformed text; the result is then a discarded
    // value, tested next.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "not JSON";
        return std::nullopt;
    }
    if (root.value("game", std::string()) != GameName) {
        why = "not a session of this game";
        return std::nullopt;
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<int>() != FormatVersion) {
        why = "a session format this build does not read";
        return std::nullopt;
    }
    const auto data = root.find("data");
    const auto check = root.find("check");
    if (data == root.end() || !data->is_object() || check == root.end() || !check->is_string()) {
        why = "incomplete";
        return std::nullopt;
    }
    // The check is computed again from the parsed data, so an added, missing or changed entry
    // shows up here, before any single value is read.
    if (check->get<std::string>() != Check(*data)) {
        why = "its check does not match (damaged or edited)";
        return std::nullopt;
    }
    SessionSnapshot s;
    const auto level = data->find("level");
    const auto gun = data->find("activeGun");
    if (level == data->end() || !level->is_number_integer() || level->get<int64_t>() < 0 ||
        level->get<int64_t>() > MaxLevel) {
        why = "\"level\" is out of range";
        return std::nullopt;
    }
    // Only a coarse bound, as the number of guns is not known here; Restore tests the index
    // against the real table and the ownership.
    if (gun == data->end() || !gun->is_number_integer() || gun->get<int64_t>() < 0 ||
        gun->get<int64_t>() >= static_cast<int64_t>(MaxEntries)) {
        why = "\"activeGun\" is out of range";
        return std::nullopt;
    }
    s.Level = static_cast<int>(level->get<int64_t>());
    s.ActiveGun = static_cast<int>(gun->get<int64_t>());
    if (!ReadCounts(*data, "resources", s.Resources, why) || !ReadCounts(*data, "boosts", s.Boosts, why) ||
        !ReadCounts(*data, "guns", s.Guns, why))
        return std::nullopt;
    return s;
}

// Every refusal comes before the first write, so a false result leaves the game untouched. Keep
// new tests above the level change.
bool SessionSnapshot::Restore(GlobalState& state, const SessionSnapshot& s, std::string& why) {
    BattleState& battle = state.BattleState;
    const DbManager& db = state.DbManager();
    // A configuration with other tables (another build's content) cannot take these counts.
    if (static_cast<int>(s.Resources.size()) != battle.Resources.Length() ||
        static_cast<int>(s.Boosts.size()) != battle.PurchasedBoosts.Length() ||
        static_cast<int>(s.Guns.size()) != battle.PurchasedGuns.Length()) {
        why = "its tables do not match this game's configuration";
        return false;
    }
    // Gun 0 may be equipped without being marked as owned; any other must have a count of 1. The
    // sizes were matched above, so the index fits the saved list as well.
    if (s.ActiveGun >= battle.PurchasedGuns.Length() ||
        (s.ActiveGun != 0 && s.Guns[static_cast<size_t>(s.ActiveGun)] != 1)) {
        why = "the equipped gun is not owned";
        return false;
    }
    for (size_t i = 0; i < s.Guns.size(); ++i)
        if (s.Guns[i] > 1) {
            why = "a gun is owned more than once";
            return false;
        }
    // Find is tested for null here because the loop that applies the upgrades uses its result
    // without a test.
    const PlayerBoostDb& boosts = db.PlayerBoostDb();
    for (size_t i = 0; i < s.Boosts.size(); ++i)
        if (s.Boosts[i] > 0 && boosts.Find(static_cast<int>(i)) == nullptr) {
            why = "an upgrade this game does not have";
            return false;
        }

    if (s.Level != battle.IslandId) {
        // As the teleport does, without reporting the level as completed: it is entered again.
        FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();
        LifeCycleSystem::ClearFieldRelativeEvens();
        LifeCycleSystem::ClearBattleState(battle);
        LifeCycleSystem::ClearViewState(state.LevelViewState);
        battle.IslandId = s.Level;
        LevelBuilder::SpawnField(state, s.Level);
        ChannelBus<Events::UIRefreshLevelEvent>::Channel += Events::UIRefreshLevelEvent{};
    }

    // Upgrades take effect as when bought (bag size, speed, fire power); their payments are then
    // replaced by the saved counts, which already paid for them.
    for (size_t i = 0; i < s.Boosts.size(); ++i) {
        const PlayerBoostBase* boost = boosts.Find(static_cast<int>(i));
        // Starts from the purchases the game already has, so only the missing ones are applied:
        // with 1 in the game and 3 saved, Apply runs twice.
        for (int n = battle.PurchasedBoosts[static_cast<int>(i)]; n < s.Boosts[i]; ++n) {
            boost->Apply(state);
            battle.PurchasedBoosts[static_cast<int>(i)] += 1;
        }
    }
    // Drains the queued resource events now; a payment left in the channel would be taken from the
    // restored counts by the next UpdateResources.
    LifeCycleSystem::UpdateResources(state);
    Engine::JobArray<CurrencyType> updated(battle.Resources.Length(), Engine::Allocator::Temp,
                                           Engine::ClearOption::UninitializedMemory,
                                           "SessionSnapshot.Updated");
    for (int i = 0; i < battle.Resources.Length(); ++i) {
        battle.Resources[i] = s.Resources[static_cast<size_t>(i)];
        updated[i] = static_cast<CurrencyType>(i);
    }
    // Cleared again because Parse accepts any key count, not just the 0 that Capture writes.
    battle.Resources[static_cast<int>(CurrencyType::Keys)] = 0;
    ChannelBus<Events::ResourcesUpdateUIEvent>::Channel += Events::ResourcesUpdateUIEvent{updated};

    for (size_t i = 0; i < s.Guns.size(); ++i)
        battle.PurchasedGuns[static_cast<int>(i)] = s.Guns[i];
    // The swap is announced only for a real change, and after the new index is stored.
    if (battle.ActiveGun != s.ActiveGun) {
        battle.ActiveGun = s.ActiveGun;
        ChannelBus<Events::SyncPlayerWeaponSwapEvent>::Channel += Events::SyncPlayerWeaponSwapEvent{};
    }
    return true;
}

}  // namespace Tessel::Pellow::Systems
