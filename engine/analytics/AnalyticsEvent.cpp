#include "engine/analytics/AnalyticsEvent.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace Engine::Analytics {

std::string_view StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
        case ProgressionStatus::Undefined:
            break;
    }
    return "undefined";
}

std::string FormatUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = sinceEpoch - seconds;
    if (millis.count() < 0) {  // times before 1970 still print a valid clock reading
        seconds -= std::chrono::seconds(1);
        millis += std::chrono::seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis.count()));
    return text;
}

nlohmann::json AnalyticsEvent::ToJson() const {
    return nlohmann::json{
        {"status", StatusName(Status)},
        {"status_code", static_cast<int32_t>(Status)},
        {"name", Name},
        {"time", FormatUtc(Time)},
        {"run", RunId},
        {"build", Build},
        {"seq", Sequence},
    };
}

}  // namespace Engine::Analytics
