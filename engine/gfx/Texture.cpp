/*
 * Owns textures in a handle pool and indexes PNG ones by path. Pixels go in through SetPixels, a
 * version bump tells devices to upload, and OnUploaded may then free the CPU copy, which
 * ReloadPixels can read back from the PNG. Callers hold handles, which can go stale, so each use
 * resolves them through Get.
 */
#include "engine/gfx/Texture.h"

#include <set>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/gfx/Device.h"
#include "engine/gfx/HandlePool.h"
#include "engine/gfx/ImageIo.h"

namespace Engine::Gfx {
namespace {

struct TextureRegistry {
    HandlePool<Texture, TextureHandle> Pool;
    std::unordered_map<std::string, TextureHandle> ByPath;
    std::set<std::string> ReportedFailures;
    TextureHandle Missing;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
TextureRegistry& Textures() {
    static TextureRegistry r;
    return r;
}

}  // namespace

Texture::Texture(TextureDesc desc) : _desc(std::move(desc)) {
    if (_desc.Width < 1) _desc.Width = 1;
    if (_desc.Height < 1) _desc.Height = 1;
    // Bytes of one face: a 4x4 RGBA8 texture takes 4 * 4 * 4 = 64, and a cube allocates that six
    // times, zero-filled.
    const size_t bytes = static_cast<size_t>(_desc.Width) * _desc.Height * BytesPerPixel(_desc.Format);
    for (int f = 0; f < FaceCount(); ++f)
        _faces[f].assign(bytes, 0);
}

TextureHandle Texture::Create(const TextureDesc& desc) {
    return Textures().Pool.Add(desc);
}

TextureHandle Texture::FromPixels(int width, int height, std::span<const uint8_t> rgba, std::string name) {
    TextureHandle h = Create({.Width = width, .Height = height, .Name = std::move(name)});
    // A size mismatch is logged by SetPixels; the new texture is then destroyed and an empty
    // handle returned.
    if (!Get(h)->SetPixels(rgba)) {
        Destroy(h);
        return {};
    }
    return h;
}

TextureHandle Texture::LoadPng(const std::string& path, SamplerState sampler) {
    auto& reg = Textures();
    // A cached path keeps its first sampler; the argument is ignored here. An entry whose handle
    // is stale is loaded anew.
    if (auto it = reg.ByPath.find(path); it != reg.ByPath.end() && Get(it->second)) return it->second;
    Image image;
    std::string error;
    if (!LoadPngFile(path, image, error)) {
        // Failures are not cached, so each later call tries the file again, but only the first one
        // logs.
        if (reg.ReportedFailures.insert(path).second)
            Log::Error("Texture ", path, ": ", error, " (showing the Missing texture)");
        return Missing();
    }
    TextureHandle h =
        Create({.Width = image.Width, .Height = image.Height, .Sampler = sampler, .Name = path});
    Texture* texture = Get(h);
    texture->SetPixels(image.Rgba);
    texture->_file = path;
    texture->Apply(/*makeNoLongerReadable=*/true);
    reg.ByPath[path] = h;
    return h;
}

bool Texture::ReloadPixels() {
    if (_readable) return true;
    if (_file.empty()) return false;
    Image image;
    std::string error;
    // An empty error here means that the PNG was read but its size no longer matches the
    // descriptor.
    if (!LoadPngFile(_file, image, error) || image.Width != _desc.Width || image.Height != _desc.Height) {
        Log::Error("Texture ", _file, ": ", error.empty() ? "the file changed size" : error,
                   " (uploading it without pixels)");
        return false;
    }
    // Written directly, not through SetPixels, so the version stays the same: the content has not
    // changed.
    _faces[0] = std::move(image.Rgba);
    _readable = true;
    _dropAfterUpload = true;
    return true;
}

Texture* Texture::Get(TextureHandle handle) {
    return Textures().Pool.Get(handle);
}

void Texture::Destroy(TextureHandle handle) {
    auto& reg = Textures();
    if (!reg.Pool.Get(handle) || handle == reg.Missing) return;
    // Drops every path that maps to this handle, so LoadPng cannot find it again.
    for (auto it = reg.ByPath.begin(); it != reg.ByPath.end();)
        it = it->second == handle ? reg.ByPath.erase(it) : std::next(it);
    // Devices are told while the handle still resolves, before the pool lets go of it.
    Device::NotifyDestroyed(handle);
    reg.Pool.Remove(handle);
}

TextureHandle Texture::Missing() {
    auto& reg = Textures();
    if (!Get(reg.Missing)) {
        const uint8_t grey[4] = {128, 128, 128, 128};
        reg.Missing = Create(
            {.Width = 1, .Height = 1, .Sampler = {FilterMode::Point, WrapMode::Clamp}, .Name = "Missing"});
        Get(reg.Missing)->SetPixels(grey);
    }
    return reg.Missing;
}

bool Texture::SetPixels(std::span<const uint8_t> pixels, int face) {
    if (face < 0 || face >= FaceCount()) return false;
    const size_t bytes = static_cast<size_t>(_desc.Width) * _desc.Height * BytesPerPixel(_desc.Format);
    if (pixels.size() != bytes) {
        Log::Error("Texture '", _desc.Name, "': ", pixels.size(), " bytes of pixels for a ", _desc.Width, "x",
                   _desc.Height, " texture that needs ", bytes);
        return false;
    }
    _faces[face].assign(pixels.begin(), pixels.end());
    _readable = true;
    ++_version;
    return true;
}

void Texture::OnUploaded() {
    if (!_dropAfterUpload || s_keepCpuCopies) return;
    for (auto& f : _faces)
        std::vector<uint8_t>().swap(f);
    _readable = false;
    _dropAfterUpload = false;
}

}  // namespace Engine::Gfx
