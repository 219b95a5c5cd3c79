/*
 * Checks how command-line arguments become host settings. A helper builds an argument vector and
 * passes it to the parser, which returns the parsed options together with an error string that is
 * empty on success. One test reads back every field, one expects an error from each malformed or
 * incomplete command line, and one looks at the defaults.
 */
#include "engine/host/HostOptions.h"

#include <gtest/gtest.h>

#include <vector>

using Engine::ParseHostOptions;

namespace {
Engine::ParsedHostOptions Parse(std::vector<const char*> args) {
    // Slot zero of an argument vector holds the program name, so the cases list just what follows
    // it.
    args.insert(args.begin(), "pellow");
    return ParseHostOptions(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(HostOptions, ParsesEveryOption) {
    auto p = Parse({"--headless",   "--autoplay", "--levels",       "3",          "--frames", "600",
                    "--screenshot", "out/a.png",  "--seed",         "4294967295", "--assets", "/tmp/a",
                    "--size",       "360x640",    "--workers",      "0",          "--shots",  "out/seq",
                    "--shot-every", "30",         "--report-memory"});
    ASSERT_EQ(p.Error, "");
    EXPECT_TRUE(p.Options.Headless);
    EXPECT_TRUE(p.Options.Autoplay);
    EXPECT_EQ(p.Options.Levels, 3);
    EXPECT_EQ(p.Options.Frames, 600);
    EXPECT_EQ(p.Options.ScreenshotPath, "out/a.png");
    // 4294967295 is the largest 32-bit unsigned value; the rejected seed 4294967296 is one above
    // it.
    EXPECT_EQ(p.Options.Seed.value(), 4294967295u);
    EXPECT_EQ(p.Options.AssetsDir, "/tmp/a");
    EXPECT_EQ(p.Options.Width, 360);
    EXPECT_EQ(p.Options.Height, 640);
    EXPECT_EQ(p.Options.Workers, 0);
    EXPECT_EQ(p.Options.ShotsDir, "out/seq");
    EXPECT_EQ(p.Options.ShotEvery, 30);
    EXPECT_TRUE(p.Options.ReportMemory);
}

TEST(HostOptions, RejectsBadInput) {
    // "--shots" and "--shot-every" are accepted together above, but either one alone is an error
    // here.
    const std::vector<std::vector<const char*>> bad = {
        {"--levels"},
        {"--levels", "0"},
        {"--frames", "x"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--size", "100"},
        {"--size", "0x10"},
        {"--screenshot"},
        {"--bogus"},
        {"--shots"},
        {"--shot-every", "0"},
        {"--shots", "out/seq"},
        {"--shot-every", "10"},
    };
    for (const auto& args : bad)
        EXPECT_NE(Parse(args).Error, "") << args[0];
}

TEST(HostOptions, DefaultsArePortrait) {
    auto p = Parse({});
    EXPECT_EQ(p.Error, "");
    EXPECT_LT(p.Options.Width, p.Options.Height);
    EXPECT_FALSE(p.Options.Seed.has_value());
}
