/*
 * Builds the analytics settings in layers: the struct's defaults, then the state-folder paths, the
 * JSON config and last the environment variables, so a later layer wins. Load gathers the real
 * process environment and the config file's text and hands both to Resolve, which opens no file
 * itself. Variables are looked up through the env callback, so a caller can swap in its own
 * environment. Bad input is logged by its key or variable name and leaves the value from the layer
 * below.
 */
#include "engine/analytics/AnalyticsSettings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/assets/FileRead.h"
#include "engine/base/Log.h"

namespace Engine::Analytics {

namespace {

// The settings are a handful of keys; a bigger file is not one.
constexpr std::uint64_t MaxConfigBytes = 1u << 20;

// An unset variable gives nothing and a set but empty one gives an empty string; Resolve depends
// on the difference. The name is copied because a string_view need not end in the null byte that
// getenv relies on.
std::optional<std::string> ProcessEnv(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

// An empty or relative XDG value falls through to HOME: XDG_STATE_HOME=state with HOME=/home/u
// gives /home/u/.local/state/pellow. With neither usable the result is empty, and callers must
// check for that, or the bare file name would point into the working directory.
std::filesystem::path XdgFolder(const AnalyticsSettings::EnvLookup& env, std::string_view variable,
                                const char* homeRelative) {
    if (std::optional<std::string> xdg = env(variable); xdg && !xdg->empty()) {
        std::filesystem::path path(*xdg);
        if (path.is_absolute()) return path / "pellow";
    }
    if (std::optional<std::string> home = env("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / homeRelative / "pellow";
    return {};
}

// "0"/"1" and "false"/"true"; anything else is reported and leaves the setting alone.
void ReadFlag(const AnalyticsSettings::EnvLookup& env, std::string_view variable, bool& flag) {
    const std::optional<std::string> value = env(variable);
    if (!value) return;
    if (*value == "1" || *value == "true")
        flag = true;
    else if (*value == "0" || *value == "false")
        flag = false;
    else
        Log::Warning("analytics: ", variable, " must be 0 or 1; ignored");
}

void ReadConfig(std::string_view text, std::string_view name, AnalyticsSettings& settings) {
    // With exceptions turned off, malformed text comes back as a discarded value, so a broken file
    // can't throw during start.
    const nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
    if (config.is_discarded() || !config.is_object()) {
        Log::Warning("analytics: ", name, ": expected a JSON object; ignored");
        return;
    }
    auto readBool = [&](const char* key, bool& target) {
        // The const operator[] requires the key to exist, so a missing one has to be ruled out
        // first.
        if (!config.contains(key)) return;
        if (config[key].is_boolean())
            target = config[key].get<bool>();
        else
            Log::Warning("analytics: ", name, ": /", key, ": expected true or false; ignored");
    };
    auto readString = [&](const char* key, std::string& target) {
        if (!config.contains(key)) return;
        if (config[key].is_string())
            target = config[key].get<std::string>();
        else
            Log::Warning("analytics: ", name, ": /", key, ": expected a string; ignored");
    };
    readBool("consent", settings.Consent);
    readBool("file", settings.FileSink);
    readString("endpoint", settings.Endpoint);
    readString("token", settings.Token);
}

}  // namespace

std::string AnalyticsSettings::DefaultBuild() {
#if defined(PELLOW_BUILD_ID)
    return PELLOW_BUILD_ID;
#elif defined(NDEBUG)
    return "release";
#else
    return "debug";
#endif
}

std::filesystem::path AnalyticsSettings::DefaultLogFile(const EnvLookup& env) {
    std::filesystem::path folder = XdgFolder(env, "XDG_STATE_HOME", ".local/state");
    return folder.empty() ? folder : folder / "analytics.jsonl";
}

std::filesystem::path AnalyticsSettings::DefaultUnsentFile(const EnvLookup& env) {
    std::filesystem::path folder = XdgFolder(env, "XDG_STATE_HOME", ".local/state");
    return folder.empty() ? folder : folder / "analytics-unsent.jsonl";
}

std::filesystem::path AnalyticsSettings::ConfigFile(const EnvLookup& env) {
    std::filesystem::path folder = XdgFolder(env, "XDG_CONFIG_HOME", ".config");
    return folder.empty() ? folder : folder / "analytics.json";
}

AnalyticsSettings AnalyticsSettings::Resolve(const EnvLookup& env, std::optional<std::string_view> configText,
                                             std::string_view configName) {
    AnalyticsSettings settings;
    settings.LogFile = DefaultLogFile(env);
    settings.UnsentFile = DefaultUnsentFile(env);
    // The config goes in before the variables so they can override it: "consent": true with
    // PELLOW_ANALYTICS_CONSENT=0 ends as false.
    if (configText) ReadConfig(*configText, configName, settings);
    ReadFlag(env, "PELLOW_ANALYTICS_CONSENT", settings.Consent);
    ReadFlag(env, "PELLOW_ANALYTICS_FILE", settings.FileSink);
    // A variable set to nothing still replaces the config's value, so an empty endpoint turns the
    // collector off for this run.
    if (std::optional<std::string> endpoint = env("PELLOW_ANALYTICS_ENDPOINT")) settings.Endpoint = *endpoint;
    if (std::optional<std::string> token = env("PELLOW_ANALYTICS_TOKEN")) settings.Token = *token;
    return settings;
}

AnalyticsSettings AnalyticsSettings::Load() {
    const EnvLookup env = &ProcessEnv;
    const std::filesystem::path configFile = ConfigFile(env);
    std::optional<std::string> configText;
    // symlink_status does not follow links, so a dangling link counts as present and still goes to
    // the read.
    std::error_code ec;
    // No file is the usual case; anything else there that cannot be read (a folder, a FIFO that
    // would block the start, a huge file) is reported and the defaults stay.
    if (!configFile.empty() &&
        std::filesystem::symlink_status(configFile, ec).type() != std::filesystem::file_type::not_found) {
        std::string error;
        configText = ReadRegularFileText(configFile, &error, MaxConfigBytes);
        if (!configText) Log::Warning("analytics: settings not read: ", error);
    }
    return Resolve(env, configText, configFile.string());
}

}  // namespace Engine::Analytics
