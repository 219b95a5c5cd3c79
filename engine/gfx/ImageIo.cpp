#include "engine/gfx/ImageIo.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
// Textures are PNG files only: the other decoders are left out so damaged input cannot reach them.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/assets/FileRead.h"

namespace Engine::Gfx {

namespace {

uint32_t ReadBe32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// The image decoder follows a PNG's chunk lengths and header fields with little checking of its own,
// so the chunk structure and the header are checked before it sees the bytes. Returns the reason the
// bytes are refused, empty when they may be decoded.
std::string CheckPng(std::span<const uint8_t> b) {
    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), Signature, 8) != 0) return "not a PNG file";
    if (b.size() > static_cast<size_t>(INT32_MAX)) return "PNG file too large";
    bool header = false, data = false, end = false;
    for (size_t at = 8; at < b.size() && !end;) {
        if (b.size() - at < 12) return "PNG chunk cut off";
        const uint32_t length = ReadBe32(b, at);
        if (length > b.size() - at - 12) return "PNG chunk runs past the end of the file";
        const auto type = b.subspan(at + 4, 4);
        for (const uint8_t c : type)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return "damaged PNG chunk";
        const auto body = b.subspan(at + 8, length);
        if (std::memcmp(type.data(), "IHDR", 4) == 0) {
            if (at != 8 || length != 13) return "damaged PNG header";
            const uint32_t width = ReadBe32(body, 0), height = ReadBe32(body, 4);
            if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide)
                return "PNG is " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels; textures are 1 to " + std::to_string(MaxImageSide) + " pixels a side";
            const int depth = body[8], colour = body[9];
            const bool valid =
                (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
            if (!valid || body[10] != 0 || body[11] != 0 || body[12] > 1) return "damaged PNG header";
            header = true;
        } else if (!header) {
            return "PNG does not start with its header";
        } else if (std::memcmp(type.data(), "IDAT", 4) == 0) {
            // The decoder copies from an empty first data chunk into a buffer it has not made yet.
            if (!data && length == 0) return "PNG image data starts with an empty chunk";
            data = true;
        } else if (std::memcmp(type.data(), "IEND", 4) == 0) {
            end = true;
        }
        at += 12 + static_cast<size_t>(length);
    }
    if (!header) return "PNG has no header";
    if (!data) return "PNG has no image data";
    return {};
}

}  // namespace

bool DecodePng(std::span<const uint8_t> bytes, Image& out, std::string& error) {
    if (std::string unfit = CheckPng(bytes); !unfit.empty()) {
        error = std::move(unfit);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels,
                                            STBI_rgb_alpha);
    if (!pixels) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "unknown image error";
        return false;
    }
    out.Width = w;
    out.Height = h;
    out.Rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

bool LoadPngFile(const std::string& path, Image& out, std::string& error) {
    const auto bytes = ReadRegularFile(path, &error);
    if (!bytes) return false;
    return DecodePng(*bytes, out, error);
}

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba, bool bottomUp) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    const int stride = width * 4;
    if (!bottomUp) return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), stride) != 0;
    // From the last row up, by a negative stride: no turned-over copy of the picture.
    const uint8_t* lastRow = rgba.data() + static_cast<size_t>(height - 1) * stride;
    return stbi_write_png(path.c_str(), width, height, 4, lastRow, -stride) != 0;
}

}  // namespace Engine::Gfx
