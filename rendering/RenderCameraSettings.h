// How the pipeline draws each camera: buffer format and size, instancing and batching switches, and
// whether the world's colour and depth are copied into textures that later draws may sample.
#pragma once

namespace Tessel::Rendering {

struct RenderCameraSettings {
    // Intermediate colour buffers in the default high-dynamic-range format instead of the default one.
    bool _useHdr = false;
    // Kept with the asset; the pipeline has no anti-aliasing step of its own.
    bool _useMsaa = false;
    bool _useFxaa = false;
    // Lets draws of the world and the world UI merge into instanced draws.
    bool _useGpuInstancing = false;
    // Switches on the engine's batching for custom pipelines.
    bool _useSrpBatcher = false;
    // Copy the world's colour or depth into sampleable textures after the opaque and sky draws.
    bool _copyColorAttachment = false;
    bool _copyDepthAttachment = false;
    // The world's buffers as a fraction of the camera's size (0.25 to 1); below 1 the composite
    // stretches them over the camera with bilinear filtering. The world UI stays at full size.
    float _renderScale = 1.f;
};

}  // namespace Tessel::Rendering
