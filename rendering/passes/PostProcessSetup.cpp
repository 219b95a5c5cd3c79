/*
 * Turns a JSON description into a PostProcessSetup: each section has its own reader function,
 * which checks keys and ranges, fills one settings struct and adds faults to the reader's shared
 * problem list. A bad section does not stop the sections after it, so one load can report faults
 * from several places. Load and LoadFromPipelineAsset compare the length of that list before and
 * after Read to choose between the finished setup and nullptr. A loaded setup then serves
 * rendering: Material builds the post material on demand, and CreateStage makes a pass that points
 * back at the setup.
 */
#include "rendering/passes/PostProcessSetup.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderParser.h"
#include "engine/gfx/Texture.h"
#include "rendering/ShaderField.h"
#include "rendering/passes/PostProcessPass.h"

namespace Tessel::Rendering::Passes {
namespace {

using Engine::JsonReader;
using Engine::Gfx::Material;
using Engine::Gfx::ShaderHandle;
using Engine::Gfx::TextureHandle;
using Setup = PostProcessSetup;

// The strings are part of the file format, so renaming one breaks assets that use it. The
// enumerator's value is the resolution itself: "_32" gives LutSize::_32, which LutResolution
// returns as 32.
constexpr Engine::EnumName<Setup::LutSize> LutSizeNames[] = {
    {"_16", Setup::LutSize::_16},
    {"_32", Setup::LutSize::_32},
    {"_64", Setup::LutSize::_64},
};
constexpr Engine::EnumName<Setup::BloomSettings::Mode> BloomModeNames[] = {
    {"Additive", Setup::BloomSettings::Mode::Additive},
    {"Scattering", Setup::BloomSettings::Mode::Scattering},
};
constexpr Engine::EnumName<Setup::ToneMappingSettings::Mode> ToneMappingNames[] = {
    {"None", Setup::ToneMappingSettings::Mode::None},
    {"ACES", Setup::ToneMappingSettings::Mode::ACES},
    {"Neutral", Setup::ToneMappingSettings::Mode::Neutral},
    {"Reinhard", Setup::ToneMappingSettings::Mode::Reinhard},
};

// null, or {"_name", "_shader", optional "_properties"}: a material of one of the post shaders.
std::shared_ptr<Material> ReadMaterial(const JsonReader& parent, std::string_view key) {
    const JsonReader r = parent.Child(key);
    if (!r.Valid() || r.IsNull()) return nullptr;
    r.RejectUnknownKeys({"_name", "_shader", "_properties"});
    std::string name;
    r.Read("_name", name);
    const ShaderHandle shader = ReadShaderField(r, "_shader");
    auto material = std::make_shared<Material>(shader, name);
    if (r.Has("_properties")) {
        // The JSON type picks the setter: {"_Density": 2} calls SetFloat, while any value that is
        // not a number is read as a four-component vector. A value that fails to read sets nothing
        // on the material.
        r.Child("_properties").ForEachKey([&](JsonReader& value, const std::string& property) {
            if (value.Node().is_number()) {
                float f = 0.f;
                if (value.Get(f)) material->SetFloat(property, f);
            } else {
                glm::vec4 v(0.f);
                if (value.Get(v)) material->SetVector(property, v);
            }
        });
    }
    // The shader is tested last, so the properties of a block whose shader did not resolve have
    // still been read and their faults listed. The material made for it is then dropped.
    return shader ? material : nullptr;
}

// The path is resolved against the asset root before anything is opened; one that does not resolve
// is reported under `r`, the JSON value that named it, and gives an empty handle.
TextureHandle LoadPngAsset(const JsonReader& r, const std::string& path) {
    const Engine::ResolveResult resolved = Engine::AssetRoot::Resolve(path);
    if (!resolved) {
        r.Problem("expected a relative path inside the asset folder, got \"" + path + "\"");
        return {};
    }
    return Engine::Gfx::Texture::LoadPng(resolved.Path->string());
}

// null or a PNG asset path.
TextureHandle ReadTexture(const JsonReader& parent, std::string_view key) {
    const JsonReader r = parent.Child(key);
    if (!r.Valid() || r.IsNull()) return {};
    std::string path;
    if (!r.GetAssetPath(path)) return {};
    return LoadPngAsset(r, path);
}

// null, one PNG (used as it is), or six square PNGs of equal size: the cube faces +x, -x, +y, -y,
// +z, -z.
TextureHandle ReadCubeMap(const JsonReader& parent, std::string_view key) {
    const JsonReader r = parent.Child(key);
    if (!r.Valid() || r.IsNull()) return {};
    if (!r.IsArray()) {
        std::string path;
        if (!r.GetAssetPath(path)) return {};
        return LoadPngAsset(r, path);
    }
    // The count must be settled before the loop, which uses the element index to write into a
    // fixed array of six faces.
    if (r.Size() != 6) {
        r.Problem("expected null, a PNG path or an array of 6 face PNG paths, got " +
                  std::to_string(r.Size()) + " elements");
        return {};
    }
    std::array<Engine::Gfx::Image, 6> faces;
    bool ok = true;
    // A return inside the lambda leaves only the current element, so the remaining faces are still
    // checked and one load can name several bad files. `ok` carries any failure out to the test
    // after the loop.
    r.ForEach([&](JsonReader& element, int index) {
        std::string path, error;
        if (!element.GetAssetPath(path)) {
            ok = false;
            return;
        }
        // Reading and decoding share `error`, so the single message below covers either step;
        // decoding is tried only when there are bytes.
        const auto bytes = Engine::AssetRoot::ReadBytes(path, &error);
        if (!bytes || !Engine::Gfx::DecodePng(*bytes, faces[static_cast<size_t>(index)], error)) {
            element.Problem("expected a readable PNG, got \"" + path + "\": " + error);
            ok = false;
            return;
        }
        const Engine::Gfx::Image& face = faces[static_cast<size_t>(index)];
        // Face 0 is compared with itself, so for it only the square test counts. With a 512 x 512
        // first face, a 256 x 256 third one is square but still reported.
        if (face.Width != face.Height || face.Width != faces[0].Width || face.Height != faces[0].Height) {
            element.Problem("expected a square face of the same size as the first, got " +
                            std::to_string(face.Width) + " x " + std::to_string(face.Height));
            ok = false;
        }
    });
    // The texture is created only once all six faces have passed, so a failure leaves no partly
    // filled cube behind.
    if (!ok) return {};
    const TextureHandle cube = Engine::Gfx::Texture::Create(
        {.Width = faces[0].Width,
         .Height = faces[0].Height,
         .Dimension = Engine::Gfx::TextureDimension::Cube,
         .Sampler = {Engine::Gfx::FilterMode::Bilinear, Engine::Gfx::WrapMode::Clamp},
         .Name = "EnvironmentCube"});
    for (int face = 0; face < 6; ++face)
        Engine::Gfx::Texture::Get(cube)->SetPixels(faces[static_cast<size_t>(face)].Rgba, face);
    // Runs once, after the loop, so that it sees all six faces in place.
    Engine::Gfx::Texture::Get(cube)->Apply(true);
    return cube;
}

void ReadBloom(const JsonReader& r, Setup::BloomSettings& s) {
    // This list has to match the reads below: a new setting that is read but not added here would
    // be reported as unknown whenever a file uses it. The same holds for the other section
    // readers.
    r.RejectUnknownKeys({"Active", "IgnoreRenderScale", "MaxIterations", "DownscaleLimit",
                         "BicubicUpsampling", "Threshold", "ThresholdKnee", "Intensity", "FadeFireflies",
                         "mode", "scatter"});
    r.Read("Active", s.Active);
    r.Read("IgnoreRenderScale", s.IgnoreRenderScale);
    // Two pyramid names per level.
    r.ReadInRange("MaxIterations", s.MaxIterations, 0, PostProcessPass::MaxBloomPyramidLevels);
    // Zero would let the pyramid shrink to empty targets.
    r.ReadAtLeast("DownscaleLimit", s.DownscaleLimit, 1);
    r.Read("BicubicUpsampling", s.BicubicUpsampling);
    r.ReadAtLeast("Threshold", s.Threshold, 0.f);
    r.ReadInRange("ThresholdKnee", s.ThresholdKnee, 0.f, 1.f);
    r.ReadAtLeast("Intensity", s.Intensity, 0.f);
    r.Read("FadeFireflies", s.FadeFireflies);
    r.ReadEnum("mode", s.mode, std::span(BloomModeNames));
    r.ReadInRange("scatter", s.scatter, 0.f, 1.f);
}

// Contrast and Saturation are bounded only from below: -100 and 250 pass, -101 is reported.
// HueShift covers one full turn in degrees, its two ends being the same rotation.
void ReadColorAdjustments(const JsonReader& r, Setup::ColorAdjustmentsSettings& s) {
    r.RejectUnknownKeys({"PostExposure", "Contrast", "ColorFilter", "HueShift", "Saturation"});
    r.Read("PostExposure", s.PostExposure);
    r.ReadAtLeast("Contrast", s.Contrast, -100.f);
    r.Read("ColorFilter", s.ColorFilter);
    r.ReadInRange("HueShift", s.HueShift, -180.f, 180.f);
    r.ReadAtLeast("Saturation", s.Saturation, -100.f);
}

void ReadWhiteBalance(const JsonReader& r, Setup::WhiteBalanceSettings& s) {
    r.RejectUnknownKeys({"Temperature", "Tint"});
    r.ReadInRange("Temperature", s.Temperature, -100.f, 100.f);
    r.ReadInRange("Tint", s.Tint, -100.f, 100.f);
}

void ReadSplitToning(const JsonReader& r, Setup::SplitToningSettings& s) {
    r.RejectUnknownKeys({"Shadows", "Highlights", "Balance"});
    r.Read("Shadows", s.Shadows);
    r.Read("Highlights", s.Highlights);
    r.ReadInRange("Balance", s.Balance, -100.f, 100.f);
}

// The rows have no range check, so negative weights and weights above 1 are accepted.
void ReadChannelMixer(const JsonReader& r, Setup::ChannelMixerSettings& s) {
    r.RejectUnknownKeys({"Red", "Green", "Blue"});
    r.Read("Red", s.Red);
    r.Read("Green", s.Green);
    r.Read("Blue", s.Blue);
}

// Each edge may lie in 0..2, and each pair must also be in order: ShadowsStart 0.4 with ShadowsEnd
// 0.3 passes both range checks but is reported at the end. The two pairs are not compared with
// each other, so the shadow and highlight ranges may overlap. The last key is spelled
// "HighLightsEnd", with a capital L; "HighlightsEnd" is rejected as unknown.
void ReadShadowsMidtonesHighlights(const JsonReader& r, Setup::ShadowsMidtonesHighlightsSettings& s) {
    r.RejectUnknownKeys({"Shadows", "Midtones", "Highlights", "ShadowsStart", "ShadowsEnd", "HighlightsStart",
                         "HighLightsEnd"});
    r.Read("Shadows", s.Shadows);
    r.Read("Midtones", s.Midtones);
    r.Read("Highlights", s.Highlights);
    r.ReadInRange("ShadowsStart", s.ShadowsStart, 0.f, 2.f);
    r.ReadInRange("ShadowsEnd", s.ShadowsEnd, 0.f, 2.f);
    r.ReadInRange("HighlightsStart", s.HighlightsStart, 0.f, 2.f);
    r.ReadInRange("HighLightsEnd", s.HighLightsEnd, 0.f, 2.f);
    // The shader's smoothsteps need rising edges.
    if (s.ShadowsStart > s.ShadowsEnd || s.HighlightsStart > s.HighLightsEnd)
        r.Problem("expected ShadowsStart <= ShadowsEnd and HighlightsStart <= HighLightsEnd");
}

void ReadEnvironmentMap(const JsonReader& r, Setup::EnvironmentMapSettings& s) {
    r.RejectUnknownKeys({"Enabled", "Texture", "PuddleNoise", "ZevarIvodurIvu", "FogColor", "EnableFog",
                         "FogDistance", "GlobalFog"});
    r.Read("Enabled", s.Enabled);
    // The textures are read whatever Enabled says, so a bad path is a fault even in a section that
    // is switched off.
    s.Texture = ReadCubeMap(r, "Texture");
    s.PuddleNoise = ReadTexture(r, "PuddleNoise");
    s.ZevarIvodurIvu = ReadTexture(r, "ZevarIvodurIvu");
    r.Read("FogColor", s.FogColor);
    r.Read("EnableFog", s.EnableFog);
    // Zero is allowed here because it is the default and harmless without fog; the check at the
    // end demands more only when fog is on and has a material.
    r.ReadAtLeast("FogDistance", s.FogDistance, 0.f);
    s.GlobalFog = ReadMaterial(r, "GlobalFog");
    // The fog shader divides by the distance.
    if (s.EnableFog && s.GlobalFog && !(s.FogDistance > 0.f))
        r.ProblemAt("FogDistance", "expected a distance > 0 while EnableFog is set");
}

void ReadSsao(const JsonReader& r, Setup::SSAOSettings& s) {
    r.RejectUnknownKeys({"Enabled", "Intensity", "Area", "Falloff", "Radius", "TemporalBlending",
                         "TemporalResponse", "Material"});
    r.Read("Enabled", s.Enabled);
    r.ReadAtLeast("Intensity", s.Intensity, 0.f);
    r.ReadInRange("Area", s.Area, 0.f, 1.f);
    r.ReadAtLeast("Falloff", s.Falloff, 0.f);
    r.ReadAtLeast("Radius", s.Radius, 0.f);
    r.Read("TemporalBlending", s.TemporalBlending);
    r.Read("TemporalResponse", s.TemporalResponse);
    s.Material = ReadMaterial(r, "Material");
    // Zero Radius or Falloff, their defaults, stay valid while occlusion is off or has no
    // material. This must follow the material read, since the test depends on its result.
    if (s.Enabled && s.Material && !(s.Radius > 0.f && s.Falloff > 0.f))
        r.Problem("expected Radius > 0 and Falloff > 0 while Enabled is set");
}

}  // namespace

// Fills the asset in place and returns no status. After a problem the object may hold a mix of
// read and default values, so callers must discard it, as both loaders do.
void PostProcessSetup::Read(const JsonReader& root) {
    root.RejectUnknownKeys({"_uberPostProcessShader", "_lutSize", "_bloom", "_colorAdjustments",
                            "_whiteBalance", "_splitToning", "_channelMixer", "_shadowsMidtonesHighlights",
                            "_toneMapping", "_environmentMap", "_ssaoSettings", "_fireSimulationSettings"});
    _uberPostProcessShader = ReadShaderField(root, "_uberPostProcessShader");
    root.ReadEnum("_lutSize", _lutSize, std::span(LutSizeNames));
    ReadBloom(root.Child("_bloom"), _bloom);
    ReadColorAdjustments(root.Child("_colorAdjustments"), _colorAdjustments);
    ReadWhiteBalance(root.Child("_whiteBalance"), _whiteBalance);
    ReadSplitToning(root.Child("_splitToning"), _splitToning);
    ReadChannelMixer(root.Child("_channelMixer"), _channelMixer);
    ReadShadowsMidtonesHighlights(root.Child("_shadowsMidtonesHighlights"), _shadowsMidtonesHighlights);
    const JsonReader toneMapping = root.Child("_toneMapping");
    toneMapping.RejectUnknownKeys({"mode"});
    toneMapping.ReadEnum("mode", _toneMapping.mode, std::span(ToneMappingNames));
    ReadEnvironmentMap(root.Child("_environmentMap"), _environmentMap);
    ReadSsao(root.Child("_ssaoSettings"), _ssaoSettings);
    const JsonReader fire = root.Child("_fireSimulationSettings");
    // The struct has no fields, so any key inside the object is a problem. What the file decides
    // is whether the pointer is set: an object, even an empty one, gives a non-null pointer, while
    // null leaves it empty.
    if (fire.Valid() && !fire.IsNull()) {
        fire.RejectUnknownKeys({});
        _fireSimulationSettings = std::make_shared<FireSimulationSettings>();
    }
}

std::shared_ptr<PostProcessSetup> PostProcessSetup::Load(std::string_view relativePath,
                                                         Engine::Problems& problems) {
    const auto json = Engine::LoadJsonFile(relativePath, problems);
    if (!json) return nullptr;
    // The caller's list may already hold problems from other assets, so only growth counts as
    // failure: 3 entries before and 3 after is a success, 4 after gives nullptr.
    const std::size_t before = problems.Count();
    auto setup = std::make_shared<PostProcessSetup>();
    setup->Read(JsonReader(std::string(relativePath), *json, problems));
    if (problems.Count() != before) return nullptr;
    return setup;
}

std::shared_ptr<IPostProcessSetup> PostProcessSetup::LoadFromPipelineAsset(const JsonReader& value) {
    Engine::Problems& problems = value.GetProblems();
    const std::size_t before = problems.Count();
    if (value.IsObject()) {
        auto setup = std::make_shared<PostProcessSetup>();
        setup->Read(value);
        return problems.Count() == before ? setup : nullptr;
    }
    std::string path;
    if (!value.GetAssetPath(path)) return nullptr;
    std::shared_ptr<PostProcessSetup> setup = Load(path, problems);
    // Load has already listed the faults under the setup file's own path; this adds one at the
    // value that named the file, so the pipeline asset can be found as well.
    if (!setup) value.Problem("expected a post-processing setup without problems, got \"" + path + "\"");
    return setup;
}

void PostProcessSetup::RegisterLoader() {
    PostProcessSetupLoader::Set(&PostProcessSetup::LoadFromPipelineAsset);
}

// The setup owns the material and every stage made from it shares that one instance. Changing the
// shader handle makes the next call destroy the old material, along with any properties set on it,
// so fetch the pointer anew rather than keeping it.
Engine::Gfx::Material* PostProcessSetup::Material() const {
    if (!_uberPostProcessShader) return nullptr;
    if (!_material || _material->GetShader() != _uberPostProcessShader)
        _material = std::make_unique<Engine::Gfx::Material>(_uberPostProcessShader, "Hidden/PostProcess");
    return _material.get();
}

// Each call makes a separate pass holding a plain pointer to this setup, so the setup must stay
// alive until the last of its stages is gone.
std::unique_ptr<IPostProcessStage> PostProcessSetup::CreateStage() {
    return std::make_unique<PostProcessPass>(this);
}

}  // namespace Tessel::Rendering::Passes
