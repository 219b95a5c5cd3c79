// Typed handles for engine-owned graphics resources (meshes, textures, shaders, render targets).
//
// A handle packs a slot index and a generation into 32 bits; 0 means "none". A handle that outlived
// its resource fails the generation check, so lookups return nullptr instead of a recycled object,
// and kinds cannot be mixed because each kind is its own type.
//
// Usage: MeshHandle h = Mesh::Create(); if (Mesh* m = Mesh::Get(h)) ...; Mesh::Destroy(h);
#pragma once

#include <cstdint>
#include <functional>

namespace Engine::Gfx {

template <typename Tag>
struct Handle {
    static constexpr uint32_t IndexBits = 20;
    static constexpr uint32_t IndexMask = (1u << IndexBits) - 1;
    static constexpr uint32_t MaxGeneration = (1u << (32 - IndexBits)) - 1;

    uint32_t Id = 0;

    static Handle Make(uint32_t index, uint32_t generation) {
        return Handle{(generation << IndexBits) | ((index + 1) & IndexMask)};
    }
    bool IsValid() const { return Id != 0; }
    explicit operator bool() const { return Id != 0; }
    uint32_t Index() const { return (Id & IndexMask) - 1; }
    uint32_t Generation() const { return Id >> IndexBits; }

    friend bool operator==(Handle a, Handle b) { return a.Id == b.Id; }
    friend bool operator!=(Handle a, Handle b) { return a.Id != b.Id; }
    friend bool operator<(Handle a, Handle b) { return a.Id < b.Id; }
};

struct MeshTag;
struct TextureTag;
struct ShaderTag;
struct RenderTargetTag;

using MeshHandle = Handle<MeshTag>;
using TextureHandle = Handle<TextureTag>;
using ShaderHandle = Handle<ShaderTag>;
using RenderTargetHandle = Handle<RenderTargetTag>;

}  // namespace Engine::Gfx

template <typename Tag>
struct std::hash<Engine::Gfx::Handle<Tag>> {
    size_t operator()(Engine::Gfx::Handle<Tag> h) const noexcept { return std::hash<uint32_t>{}(h.Id); }
};
