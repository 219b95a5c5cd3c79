/*
 * Tests a PNG writer that takes RGBA pixels a row at a time: Open with a path and size, one
 * WriteRow per row, then Finish. A finished picture is read back through LoadPngFile and compared
 * byte for byte. A picture that is refused or dropped must leave an older file at its path
 * untouched and no ".part" file beside it. The helpers supply a cleared path, repeatable pixels
 * and the row loop.
 */
#include "app/headless/PngStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/gfx/ImageIo.h"

namespace Tessel::Pellow::App {
namespace {

// Creates the shared folder but not the file, and removes leftovers of an earlier run, which could
// otherwise satisfy or spoil the existence checks.
std::filesystem::path Scratch(const std::string& name) {
    const auto dir = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "png-stream";
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + ".part");
    return path;
}

// Rows that make each filter the cheapest somewhere: flat runs, horizontal and vertical ramps,
// noise, and alpha that varies.
std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 noise(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            switch (y % 4) {
                case 0:
                    p[0] = 200, p[1] = 30, p[2] = 90, p[3] = 255;
                    break;
                case 1:
                    // The casts keep the low eight bits, so the ramps wrap: at x = 52, x * 5 is
                    // 260 and is stored as 4.
                    p[0] = uint8_t(x * 5), p[1] = uint8_t(x * 3), p[2] = uint8_t(255 - x), p[3] = 255;
                    break;
                case 2:
                    p[0] = uint8_t(y * 9), p[1] = uint8_t(x + y), p[2] = uint8_t(y * 2),
                    p[3] = uint8_t(x * 7);
                    break;
                default:
                    for (int c = 0; c < 4; ++c)
                        p[c] = static_cast<uint8_t>(noise());
            }
        }
    return rgba;
}

// Passing fewer rows than the height given to Open leaves the picture short on purpose. The buffer
// must hold rows * width * 4 bytes, since subspan does not check.
bool WriteAll(PngStream& png, const std::vector<uint8_t>& rgba, int width, int rows) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < rows; ++y)
        if (!png.WriteRow(std::span(rgba).subspan(y * stride, stride))) return false;
    return true;
}

TEST(PngStream, RowsWrittenOneByOneDecodeToTheSamePixels) {
    struct Case {
        int Width, Height;
    };
    // A picture larger than one compressed chunk, and the smallest ones.
    for (const Case c : {Case{301, 257}, Case{1, 1}, Case{1, 9}, Case{9, 1}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        const auto path = Scratch("round-trip.png");
        const auto rgba = Picture(c.Width, c.Height);
        PngStream png;
        ASSERT_TRUE(png.Open(path.string(), c.Width, c.Height));
        ASSERT_TRUE(WriteAll(png, rgba, c.Width, c.Height));
        ASSERT_TRUE(png.Finish());
        // Checked while png is still alive, so Finish must have dealt with the ".part" file, not
        // the destructor.
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));

        Engine::Gfx::Image image;
        std::string error;
        ASSERT_TRUE(Engine::Gfx::LoadPngFile(path.string(), image, error)) << error;
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        EXPECT_EQ(image.Rgba, rgba);
    }
}

TEST(PngStream, AnUnfinishedPictureLeavesNoFileAndKeepsTheOldOne) {
    const auto path = Scratch("unfinished.png");
    {
        // The inner block closes the stream, so the text is on disk before a writer opens the same
        // path.
        std::ofstream old(path, std::ios::binary);
        old << "the last run's picture";
    }
    const auto rgba = Picture(16, 8);
    {
        // Too few rows: Finish refuses.
        PngStream png;
        ASSERT_TRUE(png.Open(path.string(), 16, 8));
        ASSERT_TRUE(WriteAll(png, rgba, 16, 7));
        EXPECT_FALSE(png.Finish());
    }
    {
        // A row of the wrong width fails the picture, and it stays failed.
        PngStream png;
        ASSERT_TRUE(png.Open(path.string(), 16, 8));
        // 60 bytes where a row of 16 pixels needs 64.
        EXPECT_FALSE(png.WriteRow(std::span(rgba).subspan(0, 15 * 4)));
        EXPECT_FALSE(png.WriteRow(std::span(rgba).subspan(0, 16 * 4)));
        EXPECT_FALSE(png.Finish());
    }
    {
        // Dropped halfway, as when the run is stopped.
        PngStream png;
        // Without Finish, only the destructor at the end of this block can clean up before the
        // checks below.
        ASSERT_TRUE(png.Open(path.string(), 16, 8));
        ASSERT_TRUE(WriteAll(png, rgba, 16, 3));
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    std::ifstream kept(path, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "the last run's picture");
}

TEST(PngStream, RefusesWhatItCannotWrite) {
    PngStream png;
    EXPECT_FALSE(png.Open((Scratch("no-such-folder") / "x.png").string(), 4, 4));
    // 16 bytes is exactly one row of 4 pixels, so the length is no reason to refuse; the failed
    // Open is.
    EXPECT_FALSE(png.WriteRow(std::vector<uint8_t>(16)));
    EXPECT_FALSE(png.Finish());
    EXPECT_FALSE(png.Open(Scratch("empty.png").string(), 0, 4));
    EXPECT_FALSE(std::filesystem::exists(Scratch("empty.png")));
}

}  // namespace
}  // namespace Tessel::Pellow::App
