#include "engine/gfx/ImageIo.h"

#include <cstring>
#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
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

namespace Engine::Gfx {

bool DecodePng(std::span<const uint8_t> bytes, Image& out, std::string& error) {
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes, out, error);
}

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba, bool bottomUp) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    const int stride = width * 4;
    if (!bottomUp) return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), stride) != 0;
    std::vector<uint8_t> flipped(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * stride,
                    rgba.data() + static_cast<size_t>(height - 1 - y) * stride, stride);
    return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), stride) != 0;
}

}  // namespace Engine::Gfx
