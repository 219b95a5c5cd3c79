// Faults met by the executable itself, run as a player or a script runs it:
// - SIGINT and SIGTERM end every kind of run cleanly: the process exits by itself (not killed by the
//   signal) with the shell's 128 + signal code, in the window on the offscreen driver, headless,
//   headless drawing pictures through SDL, and under the autoplay bot;
// - no sound card: one line about the sound, not the sound libraries' own pages of errors;
// - no window or GL context: one line that names the way out, and a run that was asked for
//   pictures it cannot draw fails instead of reporting success without them;
// - an asset folder named with terminal control bytes is refused with the name escaped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Only a guard against a run that never ends; sanitizer builds load the content slowly.
constexpr auto Bound = std::chrono::seconds(60);

struct Child {
    pid_t Pid = -1;
    int Output = -1;  // stdout and stderr together
    std::string Seen;
};

// `dropEnv`: names of inherited variables the child must not see.
Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::vector<std::string>& dropEnv = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(dropEnv.begin(), dropEnv.end(), name) == dropEnv.end()) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // Nothing of these runs may land in the real analytics log.
    env.emplace_back("PELLOW_ANALYTICS_CONSENT=0");
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int pipeFds[2];
    Child child;
    if (pipe(pipeFds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (posix_spawn(&child.Pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    child.Output = pipeFds[0];
    return child;
}

// Reads the child's output until `marker` shows up or the output ends; whether it showed up.
bool WaitFor(Child& child, const std::string& marker, Clock::time_point deadline) {
    char buffer[4096];
    while (child.Seen.find(marker) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{child.Output, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(child.Output, buffer, sizeof buffer);
        if (n <= 0) return false;
        child.Seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// The child's wait status once it ended by itself, or -1 after it had to be killed.
int WaitEnd(Child& child, Clock::time_point deadline) {
    // Keep draining its output, or a chatty child would block on a full pipe.
    fcntl(child.Output, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (;;) {
        int status = 0;
        if (waitpid(child.Pid, &status, WNOHANG) == child.Pid) {
            for (ssize_t n; (n = read(child.Output, buffer, sizeof buffer)) > 0;)
                child.Seen.append(buffer, static_cast<size_t>(n));
            close(child.Output);
            return status;
        }
        if (Clock::now() > deadline) {
            kill(child.Pid, SIGKILL);
            waitpid(child.Pid, &status, 0);
            close(child.Output);
            return -1;
        }
        for (ssize_t n; (n = read(child.Output, buffer, sizeof buffer)) > 0;)
            child.Seen.append(buffer, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Runs the executable to its end; its wait status and everything it printed.
std::pair<int, std::string> RunToEnd(const std::vector<std::string>& args,
                                     const std::vector<std::string>& extraEnv,
                                     const std::vector<std::string>& dropEnv = {}) {
    Child child = Spawn(args, extraEnv, dropEnv);
    if (child.Pid <= 0) return {-1, "could not start " + args[0]};
    const int status = WaitEnd(child, Clock::now() + Bound);
    return {status, child.Seen};
}

}  // namespace

TEST(ExecutableFaults, EveryKindOfRunEndsCleanlyOnSigintAndSigterm) {
    const std::string app = PELLOW_APP_BINARY;
    const std::string out = std::string(PELLOW_TEST_OUTPUT_DIR) + "/signal-stop";
    std::filesystem::create_directories(out);
    struct Mode {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        const char* Ready;  // printed once the run's frame loop is about to start
    };
    const std::vector<Mode> modes = {
        {"window",
         {app, "--frames", "100000000", "--size", "90x160"},
         {"SDL_VIDEODRIVER=offscreen"},
         "desktop host"},
        {"headless", {app, "--headless", "--frames", "100000000"}, {}, "pellow: headless"},
        {"headless with a picture",
         {app, "--headless", "--frames", "100000000", "--size", "90x160", "--screenshot", out + "/end.png"},
         {},
         "pellow: headless"},
        {"autoplay",
         {app, "--headless", "--autoplay", "--levels", "1000", "--seed", "3"},
         {},
         "pellow: autoplay"},
    };
    for (const Mode& mode : modes) {
        for (int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(mode.Name) + ", " + strsignal(signal));
            Child child = Spawn(mode.Args, mode.Env);
            ASSERT_GT(child.Pid, 0) << "could not start " << app;
            const auto deadline = Clock::now() + Bound;
            const bool ready = WaitFor(child, mode.Ready, deadline);
            if (!ready && std::string(mode.Name) == "window" &&
                child.Seen.find("Could not") != std::string::npos) {
                WaitEnd(child, deadline);
                std::printf("skipping the window: no offscreen video here\n");
                break;
            }
            ASSERT_TRUE(ready) << child.Seen;
            // A few frames into the loop, so the signal meets the running loop, not the start-up.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(child.Pid, signal);
            const int status = WaitEnd(child, deadline);
            ASSERT_NE(status, -1) << "still running " << Bound.count() << " s after the signal:\n"
                                  << child.Seen;
            ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping:\n" << child.Seen;
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << child.Seen;
            EXPECT_NE(child.Seen.find(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM")),
                      std::string::npos)
                << child.Seen;
            EXPECT_EQ(child.Seen.find("ERROR: AddressSanitizer"), std::string::npos) << child.Seen;
            EXPECT_EQ(child.Seen.find("runtime error:"), std::string::npos) << child.Seen;
        }
    }
}

TEST(ExecutableFaults, WithoutASoundCardOneLineSaysTheGamePlaysSilent) {
    // The sound libraries' own choice of output, as on a player's machine (the tests pick the null one).
    const auto [status, output] = RunToEnd({PELLOW_APP_BINARY, "--headless", "--frames", "3"}, {},
                                           {"ALSOFT_DRIVERS", "ALSOFT_LOGLEVEL"});
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    int soundLines = 0;
    for (const std::string& line : Lines(output)) {
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << output;
        EXPECT_EQ(line.find("AL lib"), std::string::npos) << output;
        if (line.find("audio:") != std::string::npos) ++soundLines;
    }
    // "plays silent" on a machine without a sound card, "playing on ..." on one with a card.
    EXPECT_EQ(soundLines, 1) << output;
}

TEST(ExecutableFaults, WithoutAGlContextOneLineNamesTheWayOutAndTheRunFails) {
    const std::string picture = std::string(PELLOW_TEST_OUTPUT_DIR) + "/no-gl/end.png";
    std::filesystem::remove(picture);
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        std::vector<const char*> Says;
    };
    const std::vector<Case> cases = {
        {"no video driver",
         {PELLOW_APP_BINARY, "--frames", "3"},
         {"SDL_VIDEODRIVER=nosuch"},
         {"no window", "'nosuch'", "--headless", "SDL_VIDEODRIVER=offscreen"}},
        {"no EGL for the window",
         {PELLOW_APP_BINARY, "--frames", "3"},
         {"SDL_VIDEODRIVER=offscreen", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so"},
         {"no window", "'offscreen'", "--headless", "SDL_VIDEODRIVER=offscreen"}},
        {"no EGL for headless pictures",
         {PELLOW_APP_BINARY, "--headless", "--frames", "3", "--screenshot", picture},
         {"SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so"},
         {"no offscreen GL", "SDL_VIDEODRIVER=offscreen", "--headless"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto [status, output] = RunToEnd(c.Args, c.Env);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 3) << output;
        std::vector<std::string> problem;
        for (const std::string& line : Lines(output))
            if (line.find("GL") != std::string::npos || line.find("window") != std::string::npos)
                problem.push_back(line);
        ASSERT_EQ(problem.size(), 1u) << output;
        for (const char* words : c.Says)
            EXPECT_NE(problem[0].find(words), std::string::npos) << words << " in: " << problem[0];
    }
    EXPECT_FALSE(std::filesystem::exists(picture));
}

TEST(ExecutableFaults, AnAssetFolderWithControlBytesIsRefusedWithItsNameEscaped) {
    // An escape sequence that would clear the terminal and a bell, in a folder that does not exist.
    const std::string folder = std::string(PELLOW_TEST_OUTPUT_DIR) + "/no-such-assets\x1b[2J\a";
    const auto [status, output] = RunToEnd({PELLOW_APP_BINARY, "--headless", "--assets", folder}, {});
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 2) << output;
    EXPECT_NE(output.find("expected an asset folder"), std::string::npos) << output;
    EXPECT_NE(output.find("no-such-assets"), std::string::npos) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << "no raw escape byte reaches the terminal";
    EXPECT_EQ(output.find('\a'), std::string::npos);
}
