// Small value types shared by the graphics resources, the command list and the devices: formats,
// render-state enums (numbered as the shader files and material floats write them), queues, rects.
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

namespace Engine::Gfx {

enum class TextureFormat : uint8_t {
    RGBA8,
    RGBA16F,  // falls back to RGBA8 on devices without float colour buffers
    R8,
    Depth24,
    Depth32F,
};

inline bool IsDepthFormat(TextureFormat f) {
    return f == TextureFormat::Depth24 || f == TextureFormat::Depth32F;
}
inline int BytesPerPixel(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBA8:
            return 4;
        case TextureFormat::RGBA16F:
            return 8;
        case TextureFormat::R8:
            return 1;
        case TextureFormat::Depth24:  // 24 bits padded to a 32-bit word
        case TextureFormat::Depth32F:
            return 4;
    }
    return 4;
}

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : uint8_t { Repeat, Clamp, Mirror };

struct SamplerState {
    FilterMode Filter = FilterMode::Bilinear;
    WrapMode Wrap = WrapMode::Repeat;
    friend bool operator==(const SamplerState&, const SamplerState&) = default;
};

// Blend factors, compare functions and cull modes keep fixed numbers because materials may carry
// them as float properties (a pass can write `Blend [_SrcBlend] [_DstBlend]`).
enum class BlendFactor : uint8_t {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

enum class CompareFunction : uint8_t {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class CullMode : uint8_t { Off = 0, Front = 1, Back = 2 };

enum ColorWriteMask : uint8_t {
    ColorWriteNone = 0,
    ColorWriteA = 1,
    ColorWriteB = 2,
    ColorWriteG = 4,
    ColorWriteR = 8,
    ColorWriteAll = 15,
};

// Render queue numbers: opaque geometry up to GeometryLast, transparent above it.
struct RenderQueue {
    static constexpr int Background = 1000;
    static constexpr int Geometry = 2000;
    static constexpr int AlphaTest = 2450;
    static constexpr int GeometryLast = 2500;
    static constexpr int Transparent = 3000;
    static constexpr int Overlay = 4000;
};

struct RenderQueueRange {
    int LowerBound = 0;
    int UpperBound = 5000;

    static constexpr RenderQueueRange All() { return {0, 5000}; }
    static constexpr RenderQueueRange Opaque() { return {0, RenderQueue::GeometryLast}; }
    static constexpr RenderQueueRange Transparent() { return {RenderQueue::GeometryLast + 1, 5000}; }
    bool Contains(int queue) const { return queue >= LowerBound && queue <= UpperBound; }
};

enum class LoadAction : uint8_t { Load, Clear, DontCare };
enum class StoreAction : uint8_t { Store, DontCare };

enum class MeshTopology : uint8_t { Triangles, Lines, Points };

// A rectangle in pixels with its origin at the bottom left (GL convention).
struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace Engine::Gfx
