// The cascaded shadow map of the sun: atlas size, filter, distance and fade, cascade count and splits.
// Stored with the pipeline asset; the camera follow rewrites MaxDistance every frame.
#pragma once

#include <glm/vec3.hpp>

namespace Tessel::Rendering::Passes {

struct ShadowmapSettings {
    enum class AtlasSize { _256 = 256, _512 = 512, _1024 = 1024, _2048 = 2048, _4096 = 4096, _8192 = 8192 };
    enum class FilterType { PCF2x2 = 0, PCF3x3 = 1, PCF5x5 = 2, PCF7x7 = 3 };
    // How a point in a cascade's fade band moves to the next cascade: at once (Hard), by sampling both
    // and mixing (Soft, two lookups), or by picking one of the two per pixel with a screen-space
    // dither (Dither, one lookup).
    enum class CascadeBlendMode { Hard = 0, Soft = 1, Dither = 2 };

    static constexpr int MaxCascades = 4;

    AtlasSize Size = AtlasSize::_1024;
    FilterType Filter = FilterType::PCF3x3;
    // World units; shadows are culled and faded out by this distance.
    float MaxDistance = 30.f;
    // Fraction of MaxDistance over which shadows fade out.
    float DistanceFade = 0.1f;
    int Cascades = 1;  // 1 to 4
    float CascadeRatio1 = 0.1f;
    float CascadeRatio2 = 0.25f;
    float CascadeRatio3 = 0.5f;
    // Fraction of a cascade over which it blends into the next.
    float CascadeFade = 0.01f;
    CascadeBlendMode CascadeBlend = CascadeBlendMode::Soft;

    glm::vec3 CascadeRatio() const { return {CascadeRatio1, CascadeRatio2, CascadeRatio3}; }
};

}  // namespace Tessel::Rendering::Passes
