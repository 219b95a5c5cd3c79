/*
 * Converts events to JSON and back, with times as fixed-width UTC text. ToJson uses StatusName and
 * FormatUtc; FromJson takes the status from its number and the time through ParseUtc, and fills
 * the caller's event after every check has passed.
 */
#include "engine/analytics/AnalyticsEvent.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace Engine::Analytics {

// The switch has no default, so compilers can warn about an unhandled enumerator; values outside
// the enum also end as "undefined".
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
    // The cast rounds toward zero, so -1 ms splits into 0 s and -1 ms; borrowing a second gives -1
    // s and 999 ms, printed as 1969-12-31T23:59:59.999Z.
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

bool ParseUtc(std::string_view text, std::chrono::system_clock::time_point& time) {
    // The length of the form FormatUtc writes for a four-digit year: ten for the date, T, eight
    // for the clock, a dot, three digits and Z. On failure `time` is left untouched.
    if (text.size() != 24) return false;
    const std::string copy(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    char zone = 0;
    int used = 0;
    // %n is not counted in sscanf's result, hence 8 for nine outputs; `used` confirms that the
    // whole text was consumed. Second 60 is accepted as a leap second, which timegm carries into
    // the next minute.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &year, &month, &day, &hour, &minute,
                    &second, &millis, &zone, &used) != 8 ||
        used != 24 || zone != 'Z' || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60 || millis < 0)
        return false;
    std::tm utc{};
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    const std::time_t whole = timegm(&utc);
    time = std::chrono::system_clock::time_point(std::chrono::seconds(whole) +
                                                 std::chrono::milliseconds(millis));
    return true;
}

bool AnalyticsEvent::FromJson(const nlohmann::json& json, AnalyticsEvent& event) {
    if (!json.is_object()) return false;
    // Yields a pointer into `json`, or null when the key is missing or not a string, so the result
    // must not outlive `json`.
    const auto text = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const auto code = json.find("status_code");
    const auto seq = json.find("seq");
    const std::string* name = text("name");
    const std::string* when = text("time");
    const std::string* run = text("run");
    const std::string* build = text("build");
    // A negative sequence number is refused here, as it is not stored as unsigned.
    if (code == json.end() || !code->is_number_integer() || seq == json.end() || !seq->is_number_unsigned() ||
        !name || !when || !run || !build)
        return false;
    AnalyticsEvent parsed;
    if (!ParseUtc(*when, parsed.Time)) return false;
    const auto status = code->get<int64_t>();
    // A code outside 1 to 3 becomes Undefined, so an unknown status does not reject the event.
    parsed.Status =
        status >= 1 && status <= 3 ? static_cast<ProgressionStatus>(status) : ProgressionStatus::Undefined;
    parsed.Name = *name;
    parsed.RunId = *run;
    parsed.Build = *build;
    parsed.Sequence = seq->get<uint64_t>();
    // Assigned last, so a failed parse leaves the caller's event as it was.
    event = std::move(parsed);
    return true;
}

nlohmann::json AnalyticsEvent::ToJson() const {
    // The status text is for readers of the output; FromJson ignores it and relies on
    // `status_code`.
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
