// Textures: pixel data with a format, a sampler state and a dimension (2D or cube), owned by a
// handle registry. Devices upload a texture when first sampled and again after Apply().
//
// Usage:
//   TextureHandle icon = Texture::LoadPng("assets/textures/Gold.png");  // cached by path
//   TextureHandle t = Texture::Create({.Width = 4, .Height = 4, .Name = "Ramp"});
//   Texture::Get(t)->SetPixels(rgba); Texture::Get(t)->Apply();
//
// Memory: a PNG's pixels are dropped once a device has them and read again for a new device (the
// web keeps every copy, see SetKeepCpuCopies).
//
// Failures: a PNG that cannot be read logs one error (once per path) and yields the built-in
// "Missing" texture, a 1x1 grey of 0.5 in all four channels, so the fault is visible but harmless.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

enum class TextureDimension : uint8_t { Tex2D, Cube };

// Defaults: 1x1 RGBA8 2D texture, bilinear, repeat, no mipmaps.
struct TextureDesc {
    int Width = 1;
    int Height = 1;
    TextureFormat Format = TextureFormat::RGBA8;
    TextureDimension Dimension = TextureDimension::Tex2D;
    SamplerState Sampler{};
    bool Mipmaps = false;
    std::string Name{};
};

class Texture {
public:
    explicit Texture(TextureDesc desc);

    static TextureHandle Create(const TextureDesc& desc);
    static TextureHandle FromPixels(int width, int height, std::span<const uint8_t> rgba,
                                    std::string name = {});
    static TextureHandle LoadPng(const std::string& path, SamplerState sampler = {});
    static Texture* Get(TextureHandle handle);
    static void Destroy(TextureHandle handle);
    // The shared fallback texture named "Missing": 1x1, (0.5, 0.5, 0.5, 0.5).
    static TextureHandle Missing();

    const TextureDesc& Desc() const { return _desc; }
    int Width() const { return _desc.Width; }
    int Height() const { return _desc.Height; }
    const std::string& Name() const { return _desc.Name; }
    int FaceCount() const { return _desc.Dimension == TextureDimension::Cube ? 6 : 1; }

    // Replaces the pixels of one face (row 0 at the top of the image); the size must match.
    bool SetPixels(std::span<const uint8_t> pixels, int face = 0);
    const std::vector<uint8_t>& Pixels(int face = 0) const { return _faces[face]; }
    void SetSampler(const SamplerState& s) {
        _desc.Sampler = s;
        ++_version;
    }
    // Marks the pixels for upload. With makeNoLongerReadable the CPU copy is dropped after upload.
    void Apply(bool makeNoLongerReadable = false) {
        ++_version;
        _dropAfterUpload = makeNoLongerReadable;
    }
    bool IsReadable() const { return _readable; }
    uint32_t Version() const { return _version; }
    // Called by a device after uploading.
    void OnUploaded();
    // Where the GPU can lose its resources (a browser's WebGL context), every texture keeps its CPU
    // copy so it can be uploaded again: Apply(true) then drops nothing.
    static void SetKeepCpuCopies(bool keep) { s_keepCpuCopies = keep; }
    // A texture loaded from a PNG drops its pixels once uploaded; a device that has not uploaded it
    // yet (a new one) has them read from the file again with this. False when the texture has no
    // file or the file no longer reads as the same image (the upload then has no pixels).
    bool ReloadPixels();

private:
    TextureDesc _desc;
    std::vector<uint8_t> _faces[6];
    uint32_t _version = 1;
    bool _readable = true;
    bool _dropAfterUpload = false;
    std::string _file;  // the PNG it was loaded from, if any
    static inline bool s_keepCpuCopies = false;
};

}  // namespace Engine::Gfx
