// One analytics record: what happened (a progression status and a name), when, in which run of the
// game and in which build. Plain data; sinks turn it into a JSON object with ToJson.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Engine::Analytics {

// The service's progression statuses, with their wire values.
enum class ProgressionStatus : int32_t {
    Undefined = 0,
    Start = 1,
    Complete = 2,
    Fail = 3,
};

// "start", "complete", "fail"; "undefined" for any other value.
std::string_view StatusName(ProgressionStatus status);

struct AnalyticsEvent {
    ProgressionStatus Status = ProgressionStatus::Undefined;
    std::string Name;
    std::chrono::system_clock::time_point Time;
    std::string RunId;  // one id per run of the game, so a collector can group and de-duplicate
    std::string Build;
    uint64_t Sequence = 0;  // 1, 2, 3... within a run: the order in which the game sent them

    // {"status":"start","status_code":1,"name":..,"time":"2024-05-01T12:00:00.123Z","run":..,
    //  "build":..,"seq":..}
    nlohmann::json ToJson() const;
    // The event back from ToJson's object; false (and `event` untouched) for anything else.
    static bool FromJson(const nlohmann::json& json, AnalyticsEvent& event);
};

// UTC, millisecond precision, RFC 3339 ("2024-05-01T12:00:00.123Z").
std::string FormatUtc(std::chrono::system_clock::time_point time);
// The reverse of FormatUtc; false for text in any other form.
bool ParseUtc(std::string_view text, std::chrono::system_clock::time_point& time);

}  // namespace Engine::Analytics
