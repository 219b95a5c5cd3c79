/*
 * Builds a pipeline asset from JSON and makes pipelines from that asset. Load reads the file
 * section by section into a fresh asset, and the helpers write straight into its settings structs.
 * Faults inside a section do not stop the reading; they gather in the caller's problem list, and
 * its count at the end decides whether the asset is handed out. CreatePipeline then passes the
 * settings, the post-processing setup and the copy shader on to the pipeline.
 */
#include "rendering/RavarUvorazavEdedu.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/JsonReader.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/ShaderParser.h"
#include "rendering/ShaderField.h"
#include "rendering/VizurEzarozed.h"

namespace Tessel::Rendering {
namespace {

using Engine::JsonReader;
using Passes::ShadowmapSettings;

// These strings are the spellings the JSON must use. A new enum value cannot be read until it has
// a row here.
constexpr Engine::EnumName<ShadowmapSettings::AtlasSize> AtlasSizeNames[] = {
    {"_256", ShadowmapSettings::AtlasSize::_256},   {"_512", ShadowmapSettings::AtlasSize::_512},
    {"_1024", ShadowmapSettings::AtlasSize::_1024}, {"_2048", ShadowmapSettings::AtlasSize::_2048},
    {"_4096", ShadowmapSettings::AtlasSize::_4096}, {"_8192", ShadowmapSettings::AtlasSize::_8192},
};
constexpr Engine::EnumName<ShadowmapSettings::FilterType> FilterNames[] = {
    {"PCF2x2", ShadowmapSettings::FilterType::PCF2x2},
    {"PCF3x3", ShadowmapSettings::FilterType::PCF3x3},
    {"PCF5x5", ShadowmapSettings::FilterType::PCF5x5},
    {"PCF7x7", ShadowmapSettings::FilterType::PCF7x7},
};

constexpr Engine::EnumName<ShadowmapSettings::CascadeBlendMode> CascadeBlendNames[] = {
    {"Hard", ShadowmapSettings::CascadeBlendMode::Hard},
    {"Soft", ShadowmapSettings::CascadeBlendMode::Soft},
    {"Dither", ShadowmapSettings::CascadeBlendMode::Dither},
};

void ReadCameraSettings(const JsonReader& r, RenderCameraSettings& s) {
    r.RejectUnknownKeys({"_useHdr", "_useMsaa", "_useFxaa", "_useGpuInstancing", "_useSrpBatcher",
                         "_copyColorAttachment", "_copyDepthAttachment", "_renderScale"});
    r.Read("_useHdr", s._useHdr);
    r.Read("_useMsaa", s._useMsaa);
    r.Read("_useFxaa", s._useFxaa);
    r.Read("_useGpuInstancing", s._useGpuInstancing);
    r.Read("_useSrpBatcher", s._useSrpBatcher);
    r.Read("_copyColorAttachment", s._copyColorAttachment);
    r.Read("_copyDepthAttachment", s._copyDepthAttachment);
    // Optional: a file without the key keeps the default of 1, which is full size.
    if (r.Has("_renderScale")) r.ReadInRange("_renderScale", s._renderScale, 0.25f, 1.f);
}

void ReadShadowmap(const JsonReader& r, ShadowmapSettings& s) {
    r.RejectUnknownKeys({"Size", "Filter", "MaxDistance", "DistanceFade", "Cascades", "CascadeRatio1",
                         "CascadeRatio2", "CascadeRatio3", "CascadeFade", "CascadeBlend"});
    r.ReadEnum("Size", s.Size, std::span(AtlasSizeNames));
    r.ReadEnum("Filter", s.Filter, std::span(FilterNames));
    r.ReadAtLeast("MaxDistance", s.MaxDistance, 0.f);
    // A zero fade band would divide by zero in the shaders' fade terms.
    r.ReadInRange("DistanceFade", s.DistanceFade, 0.001f, 1.f);
    r.ReadInRange("Cascades", s.Cascades, 1, ShadowmapSettings::MaxCascades);
    r.ReadInRange("CascadeRatio1", s.CascadeRatio1, 0.f, 1.f);
    r.ReadInRange("CascadeRatio2", s.CascadeRatio2, 0.f, 1.f);
    r.ReadInRange("CascadeRatio3", s.CascadeRatio3, 0.f, 1.f);
    r.ReadInRange("CascadeFade", s.CascadeFade, 0.001f, 1.f);
    // Also optional; without the key the blend mode that ShadowmapSettings starts with stays.
    if (r.Has("CascadeBlend")) r.ReadEnum("CascadeBlend", s.CascadeBlend, std::span(CascadeBlendNames));
    // Checked for all three ratios even when Cascades is low. Equal neighbours pass: 0.1, 0.3, 0.3
    // is accepted, while 0.3, 0.2, 0.5 is a problem because 0.3 is above 0.2.
    if (s.CascadeRatio1 > s.CascadeRatio2 || s.CascadeRatio2 > s.CascadeRatio3)
        r.Problem("expected CascadeRatio1 <= CascadeRatio2 <= CascadeRatio3");
}

std::shared_ptr<Engine::Gfx::Material> ReadMaterial(const JsonReader& r) {
    r.RejectUnknownKeys({"_name", "_shader", "_color"});
    std::string name;
    glm::vec4 color(1.f);
    r.Read("_name", name);
    r.Read("_color", color);
    const Engine::Gfx::ShaderHandle shader = ReadShaderField(r, "_shader");
    // The null only leaves the asset without a default material; Load fails on recorded problems,
    // not on this pointer.
    if (!shader) return nullptr;
    auto material = std::make_shared<Engine::Gfx::Material>(shader, name);
    material->SetColor("_BaseColor", color);
    return material;
}

}  // namespace

std::shared_ptr<RavarUvorazavEdedu> RavarUvorazavEdedu::Load(std::string_view relativePath,
                                                             Engine::Problems& problems) {
    const auto json = Engine::LoadJsonFile(relativePath, problems);
    if (!json) return nullptr;
    // The list may already hold problems from earlier work, so only growth counts: with 2 on
    // entry, 2 at the end returns the asset and 3 returns nullptr.
    const std::size_t before = problems.Count();
    const JsonReader root(std::string(relativePath), *json, problems);
    root.RejectUnknownKeys(
        {"_cameraSettings", "_shadowmap", "_postProcessing", "_defaultMaterial", "_defaultBlit"});

    auto asset = std::make_shared<RavarUvorazavEdedu>();
    ReadCameraSettings(root.Child("_cameraSettings"), asset->_cameraSettings);
    ReadShadowmap(root.Child("_shadowmap"), asset->_shadowmap);
    const JsonReader post = root.Child("_postProcessing");
    // A null value skips the loader and leaves _postProcessing empty without counting as a
    // problem.
    if (post.Valid() && !post.IsNull()) {
        if (const PostProcessSetupLoader::LoadFn load = PostProcessSetupLoader::Get())
            asset->_postProcessing = load(post);
        else
            post.Problem("expected null: no post-processing loader is registered in this build");
    }
    asset->_defaultMaterial = ReadMaterial(root.Child("_defaultMaterial"));
    asset->_defaultBlit = ReadShaderField(root, "_defaultBlit");
    // Tested after the last read, so that one run can report faults from several sections instead
    // of just the first.
    if (problems.Count() != before) return nullptr;
    return asset;
}

std::unique_ptr<VizurEzarozed> RavarUvorazavEdedu::CreatePipeline() {
    // The pipeline draws with these settings by reference, so a later SetShadowDistance on the
    // asset takes effect without building a new pipeline.
    return std::make_unique<VizurEzarozed>(_cameraSettings, _shadowmap, _postProcessing, _defaultBlit);
}

}  // namespace Tessel::Rendering
