// The analytics client's own settings: consent, the local log, the collector and its token.
//
// Where they come from (Load): first an optional JSON file "analytics.json" in the user's config
// folder ($XDG_CONFIG_HOME/pellow, else ~/.config/pellow), with the keys
//   {"consent": true, "file": true, "endpoint": "https://collector.example/v1/events", "token": "..."}
// then the environment, which wins over the file:
//   PELLOW_ANALYTICS_CONSENT=0/1, PELLOW_ANALYTICS_FILE=0/1, PELLOW_ANALYTICS_ENDPOINT,
//   PELLOW_ANALYTICS_TOKEN.
// Defaults: consent on, the local log on (in $XDG_STATE_HOME/pellow, else ~/.local/state/pellow),
// no collector. Consent off means nothing is written or sent at all.
// A malformed file or value is reported (file and key, never a value) and that setting keeps its
// default. The token is never logged; do not print these settings whole.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Analytics {

struct AnalyticsSettings {
    bool Consent = true;
    bool FileSink = true;
    std::filesystem::path LogFile;     // empty: no local log (no state folder could be found)
    std::filesystem::path UnsentFile;  // events the collector did not get before exit; empty: none kept
    std::string Endpoint;              // empty: no collector
    std::string Token;                 // sent as a bearer token; never logged
    std::string Build = DefaultBuild();

    // Reads the process environment and the config file.
    static AnalyticsSettings Load();

    // The same from given sources, for tests: `env` answers a variable's value or nothing;
    // `configText` is the config file's contents when there is one, and `configName` names it in
    // messages.
    using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
    static AnalyticsSettings Resolve(const EnvLookup& env, std::optional<std::string_view> configText,
                                     std::string_view configName = "analytics.json");

    // "<state>/pellow/analytics.jsonl" and "<config>/pellow/analytics.json" by the XDG rules
    // (relative XDG paths are ignored, as the rules ask); empty when neither XDG nor HOME is set.
    static std::filesystem::path DefaultLogFile(const EnvLookup& env);
    // "<state>/pellow/analytics-unsent.jsonl".
    static std::filesystem::path DefaultUnsentFile(const EnvLookup& env);
    static std::filesystem::path ConfigFile(const EnvLookup& env);

    static std::string DefaultBuild();
};

}  // namespace Engine::Analytics
