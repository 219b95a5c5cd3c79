// Picks the host for this run: headless when asked for, or when there is no display to open a
// window on (a bare server or CI); the desktop window otherwise.
#pragma once

#include <functional>
#include <string>

namespace Engine {
struct HostOptions;
}

namespace Tessel::Pellow::App {

enum class HostKind { Headless, Desktop };

struct HostSelection {
    HostKind Kind = HostKind::Headless;
    std::string Reason;  // one line saying why, for the start-up log
};

// Looks up an environment variable (nullptr when unset); empty = the process environment.
using EnvLookup = std::function<const char*(const char* name)>;

HostSelection SelectHost(const Engine::HostOptions& options, const EnvLookup& env = {});

}  // namespace Tessel::Pellow::App
