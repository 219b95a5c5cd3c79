// What the player has earned in this session, kept outside the running game so a browser tab that
// is discarded while hidden and reloaded starts again where it was: the level, the counts of gold,
// gears and gems, the upgrades bought and the guns owned and equipped. The level itself starts
// afresh (a new field, no keys), as a level does when it is entered.
//
// The text form is one JSON object with the game's name, a format version and a check over the
// rest, so a value written by another program, an older format or a damaged store is refused
// rather than half-applied.
//
// Usage:
//   std::string text = SessionSnapshot::Capture(state).Serialize();          // when hidden
//   std::string why;
//   if (auto snapshot = SessionSnapshot::Parse(text, why))                   // at start-up,
//       SessionSnapshot::Restore(state, *snapshot, why);                     // after level 0 is built
//   else Log::Warning("session ignored: ", why);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel::Pellow {
class GlobalState;
}

namespace Tessel::Pellow::Systems {

struct SessionSnapshot {
    static constexpr int FormatVersion = 1;
    static constexpr std::string_view GameName = "pellow";

    int Level = 0;
    std::vector<int32_t> Resources;  // count per currency kind; keys are not kept (a level starts without)
    std::vector<int32_t> Boosts;     // purchase count per upgrade
    std::vector<int32_t> Guns;       // 1 per owned gun
    int ActiveGun = 0;

    static SessionSnapshot Capture(const GlobalState& state);
    std::string Serialize() const;
    // Nothing, with `why` saying what was wrong, for text that is not a snapshot of this format.
    static std::optional<SessionSnapshot> Parse(std::string_view text, std::string& why);
    // Applies the snapshot to a game whose first level has been built. False, with `why` and the
    // game left as it was, when the snapshot does not fit this game's configuration.
    static bool Restore(GlobalState& state, const SessionSnapshot& snapshot, std::string& why);

    friend bool operator==(const SessionSnapshot&, const SessionSnapshot&) = default;
};

}  // namespace Tessel::Pellow::Systems
