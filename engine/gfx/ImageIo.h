// PNG reading and writing through stb_image / stb_image_write (their implementations live in
// ImageIo.cpp only). Used for textures and for screenshots of render tests and the host.
//
// Errors: DecodePng and LoadPngFile return false with a reason (LoadPngFile reads through
// ReadRegularFile, so a folder or FIFO is refused); WritePng returns false when the file cannot be
// written. Neither logs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine::Gfx {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba;  // row 0 is the top row of the picture
};

// The largest texture side accepted (what GLES 3 devices are required to support).
inline constexpr uint32_t MaxImageSide = 4096;

// Decodes PNG bytes into RGBA8. The chunk structure and header are checked first: a damaged file,
// or one larger than MaxImageSide a side, is refused with a reason.
bool DecodePng(std::span<const uint8_t> bytes, Image& out, std::string& error);
bool LoadPngFile(const std::string& path, Image& out, std::string& error);

// Writes RGBA8 pixels as PNG. `rgba` row 0 is the top row unless `bottomUp` (GL read-back order).
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba,
              bool bottomUp = false);

}  // namespace Engine::Gfx
