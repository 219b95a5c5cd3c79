/*
 * Takes PNG files and pixel buffers through textures and back: the shared fallback for failed
 * loads, caching by path, row order when writing, decode errors, and the UVs a sprite derives from
 * its texture's size. Textures are reached through handles, and a test that creates one destroys
 * it before it ends.
 */
#include "engine/gfx/Texture.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/Sprite.h"

namespace Engine::Gfx {
namespace {

TEST(Texture, UnreadablePngGivesMissingGreyAndLogsOncePerPath) {
    LogCapture log;
    const TextureHandle a = Texture::LoadPng("/nonexistent/dir/Gold.png");
    const TextureHandle b = Texture::LoadPng("/nonexistent/dir/Gold.png");
    EXPECT_EQ(a, Texture::Missing());
    EXPECT_EQ(b, Texture::Missing());
    // Both loads fail, yet the path is logged once, so code that keeps asking for a missing file
    // does not flood the log.
    EXPECT_EQ(log.Count("/nonexistent/dir/Gold.png"), 1);
    const Texture& missing = *Texture::Get(Texture::Missing());
    EXPECT_EQ(missing.Name(), "Missing");
    EXPECT_EQ(missing.Width(), 1);
    // Half of 255 is 127.5, which no byte can hold; the tolerance of one step accepts 127 or 128.
    // Alpha is checked along with the colours.
    for (uint8_t c : missing.Pixels())
        EXPECT_NEAR(c / 255.f, 0.5f, 1.f / 255.f);
    // The fallback is shared, so destroying it is refused.
    Texture::Destroy(Texture::Missing());
    EXPECT_NE(Texture::Get(Texture::Missing()), nullptr);
}

TEST(Texture, PngRoundTripThroughWriteAndLoad) {
    const std::string dir = std::string(PELLOW_TEST_OUTPUT_DIR) + "/gfx";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/roundtrip.png";
    // 2x2: red, green / blue, white (row 0 is the top).
    const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    ASSERT_TRUE(WritePng(path, 2, 2, px));
    const TextureHandle h = Texture::LoadPng(path);
    ASSERT_NE(h, Texture::Missing());
    EXPECT_EQ(Texture::Get(h)->Pixels(), px);
    EXPECT_EQ(Texture::LoadPng(path), h);  // cached by path

    // Bottom-up input (GL read-back order) is flipped on the way out.
    ASSERT_TRUE(WritePng(dir + "/flipped.png", 2, 2, px, true));
    Image back;
    std::string error;
    ASSERT_TRUE(LoadPngFile(dir + "/flipped.png", back, error)) << error;
    // The rows swap: blue, white on top now; every byte survives the row filters.
    const std::vector<uint8_t> turned = {0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(back.Rgba, turned);
    Texture::Destroy(h);
}

TEST(Texture, RejectsPixelsOfTheWrongSizeAndDecodesGarbageAsError) {
    const TextureHandle h = Texture::Create({.Width = 2, .Height = 2, .Name = "T"});
    LogCapture log;
    const std::vector<uint8_t> few(3, 1);
    // A 2x2 RGBA texture needs 16 bytes, so 3 are refused.
    EXPECT_FALSE(Texture::Get(h)->SetPixels(few));
    EXPECT_TRUE(log.Contains("Texture 'T'"));
    Image img;
    std::string error;
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
    EXPECT_FALSE(DecodePng(junk, img, error));
    EXPECT_FALSE(error.empty());
    Texture::Destroy(h);
}

TEST(Sprite, UvsOfARect) {
    const TextureHandle h = Texture::Create({.Width = 8, .Height = 4});
    Sprite s{h, {2, 1, 4, 2}};
    // The vector holds two corners, not a corner and a size: 2/8 and 1/4, then (2+4)/8 and
    // (1+2)/4.
    EXPECT_EQ(s.Uv(), glm::vec4(0.25f, 0.25f, 0.75f, 0.75f));
    Texture::Destroy(h);
    // The handle is stale by now, and the sprite falls back to the shared texture.
    EXPECT_EQ(Sprite::FromTexture(h).Texture, Texture::Missing());
}

}  // namespace
}  // namespace Engine::Gfx
