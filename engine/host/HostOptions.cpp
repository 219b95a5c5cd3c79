/*
 * Turns a host's command line into options or an error message, and holds the matching usage text.
 * ParseHostOptions walks the arguments once, left to right; options with a value take the next
 * argument through a shared lambda. The first bad argument ends the walk with Error set, so
 * callers check Error before using Options. Asking for help only sets a flag, and parsing goes on.
 */
#include "engine/host/HostOptions.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Engine {
namespace {

// Succeeds only when the whole text is one number that fits T. from_chars skips no leading spaces
// and takes no plus sign, and empty text fails too.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars reports success once it has read some digits, so "12abc" is caught by the pointer
    // test: it stops after 12, short of the end. By then out holds 12, so callers parse into
    // locals first.
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

const char* HostOptionsUsage() {
    return "usage: pellow [options]\n"
           "  --headless            run without a window (fixed 1/60 s step)\n"
           "  --autoplay            let the autoplay bot play\n"
           "  --levels N            with --autoplay: stop after N finished levels\n"
           "  --frames N            stop after N frames (with --autoplay: each level's frame budget)\n"
           "  --report-memory       with --autoplay: print the resident memory after every level\n"
           "  --screenshot PATH     write a PNG of the picture (one per level with --autoplay:\n"
           "                        out/level.png gives out/level-1.png, out/level-2.png, ...)\n"
           "  --shots DIR           with --shot-every: write a numbered PNG sequence into DIR\n"
           "  --shot-every N        frames between two pictures of the --shots sequence\n"
           "  --seed N              seed every random source for a reproducible run\n"
           "  --assets DIR          load the game's assets from DIR\n"
           "  --size WxH            window size in pixels (default 540x960)\n"
           "  --fullscreen          start in fullscreen\n"
           "  --workers N           job worker threads (default: a few, sized to the machine)\n"
           "  --quality Q           light, full or auto (default: light on small screens)\n"
           "  --help                this text\n";
}

ParsedHostOptions ParseHostOptions(int argc, const char* const* argv) {
    ParsedHostOptions result;
    HostOptions& o = result.Options;
    // Returns a copy of result, so options read before the error stay in it next to the message.
    auto fail = [&](std::string message) {
        result.Error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Advancing i makes the loop skip the value just taken. The next argument counts as the
        // value whatever it looks like, so "--levels --headless" fails as a bad number.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.Headless = true;
        } else if (arg == "--autoplay") {
            o.Autoplay = true;
        } else if (arg == "--report-memory") {
            o.ReportMemory = true;
        } else if (arg == "--fullscreen") {
            o.Fullscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            o.Help = true;
        } else if (arg == "--levels" || arg == "--frames" || arg == "--workers" || arg == "--shot-every") {
            int n = 0;
            // Zero workers is valid, while the other counts start at 1 because 0 is their default
            // for off or no limit.
            if (!value(v) || !ParseNumber(v, n) || n < (arg == "--workers" ? 0 : 1))
                return fail(std::string(arg) + " needs a " +
                            (arg == "--workers" ? "count >= 0" : "count >= 1"));
            (arg == "--levels"       ? o.Levels
             : arg == "--frames"     ? o.Frames
             : arg == "--shot-every" ? o.ShotEvery
                                     : o.Workers) = n;
        } else if (arg == "--seed") {
            uint32_t seed = 0;
            // Parsed as unsigned, so -1 is an error instead of wrapping to a large seed.
            if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs an unsigned 32-bit number");
            o.Seed = seed;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file path");
            o.ScreenshotPath = std::string(v);
        } else if (arg == "--shots") {
            if (!value(v) || v.empty()) return fail("--shots needs a folder");
            o.ShotsDir = std::string(v);
        } else if (arg == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a folder");
            o.AssetsDir = std::string(v);
        } else if (arg == "--quality") {
            if (!value(v) || (v != "auto" && v != "light" && v != "full"))
                return fail("--quality needs light, full or auto");
            o.Quality = std::string(v);
        } else if (arg == "--size") {
            const auto x = value(v) ? v.find('x') : std::string_view::npos;
            int w = 0, h = 0;
            // The npos test comes first because the substr calls need a real position. For
            // 540x960, x is 3, which gives "540" and "960"; "540x960x2" fails because "960x2" is
            // not a whole number.
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
                return fail("--size needs WIDTHxHEIGHT, e.g. 540x960");
            o.Width = w;
            o.Height = h;
        } else {
            return fail("unknown option " + std::string(arg));
        }
    }
    // Either half of the sequence alone would silently write nothing.
    if (o.ShotsDir.empty() != (o.ShotEvery == 0)) return fail("--shots and --shot-every go together");
    return result;
}

}  // namespace Engine
