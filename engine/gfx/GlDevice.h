// The GLES 3.0 / WebGL2 device. Needs a current GL context (see engine/platform/sdl/GlContext.h on
// desktop) for its whole lifetime and makes only GLES 3.0 calls, so the web build shares it.
//
// What it does: uploads meshes, textures and targets on first use and when their data changes
// (dynamic meshes upload only their dirty byte range), compiles shader variants lazily and caches
// them, sets render state, uniforms and textures per draw, blits for CopyTexture and reads pixels.
// Front faces are clockwise (the left-handed world seen through a GL view matrix).
// What it does not: multisampling, base-vertex draws (meshes keep BaseVertex 0), compute.
//
// PrepareProgram builds a variant ahead of its first draw and draws one empty triangle with it into
// a 1x1 target, since some drivers (llvmpipe) only translate a program when it is first drawn.
//
// Warm-up: some drivers (llvmpipe) translate a program again for every state it is drawn with
// (target formats, blending and depth, vertex layout, texture formats and filtering), so an empty
// prime draw does not spare the real one. Between BeginWarmUp and EndWarmUp programs asked for (by
// PrepareProgram or by a draw) are queued instead of built and draws are recorded instead of made,
// with the state each would be drawn with. EndWarmUp builds the queued programs and draws each once
// with every recorded state into a 1x1 target of the same formats (a program nothing drew with gets
// the empty prime draw). Given shared contexts, the work is spread over one thread per context and
// the calling thread (which takes recorded draws only, so its context keeps no unused translations);
// llvmpipe's on-disk shader cache hands what the other contexts translated to the device's context,
// whose first real draws then load it instead of compiling (with that cache turned off they compile
// again). Without contexts it is all done on the calling thread, every compile issued before any
// status is asked for (which lets a browser or a threaded driver compile them side by side).
// What the recorded picture does not show can be drawn as samples (BeginSampleDraws): each borrows
// the targets its pass's LightMode drew into, so the program is translated with its own mesh,
// textures and blending in the target play will draw it into. Every draw after that looks its
// state up among those its program was translated for; one that is new is a translation made
// there and then, counted (UnprimedDraws) and named for tests and the debug overlay.
//
// Program binaries: with SetProgramCache(dir) every program the device links is also kept as a
// driver binary under dir, named by a hash of its sources; the next run loads it instead of
// compiling, when the file was written by the same driver (vendor, renderer and version strings)
// and the driver takes it back. A driver without binary formats, or an unwritable folder, just
// compiles as before.
//
// Errors: a shader variant that fails to compile or link is logged once with the file, pass,
// variant and the driver's log, and its draws are skipped; a missing texture binds the grey
// "Missing" texture (depth 1 for shadow samplers); an RGBA16F target on a device without float
// colour buffers is allocated as RGBA8 with one warning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Device.h"

namespace Engine::Gfx {

// A GL context that shares programs, textures, samplers and buffers with the device's, for building
// programs on another thread. Made on the device's thread (which stays current on its own context),
// current on one other thread between MakeCurrent and Release, destroyed on the device's thread.
// Release is the last thing that thread does with the platform: it may free the thread's storage.
// Its default framebuffer has the same format as the device's.
struct TextureBinding;
class Shader;

class SharedGlContext {
public:
    virtual ~SharedGlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual void Release() = 0;
};

// Makes one shared context, or nullptr when the platform cannot.
using SharedGlContextMaker = std::function<std::unique_ptr<SharedGlContext>()>;

// One program the warm-up built: wall times on whichever thread built it.
struct ProgramBuildTime {
    std::string Label;
    double BuildMs = 0.0;      // compile and link, or the load of its cached binary
    double TranslateMs = 0.0;  // the draws that made the driver translate it
    int States = 0;            // recorded states it was drawn with (0: the empty prime draw)
    bool Cached = false;
};

// The first real draw of a program in one state: its wall time on the device's thread, which holds
// the driver's translation when nothing did it before.
struct FirstDraw {
    std::string Label;
    double Ms = 0.0;
    bool Primed = false;       // translated for this state by a warm-up, a PrepareProgram or an earlier draw
    bool AfterWarmUp = false;  // drawn after a warm-up ended
};

class GlDevice final : public Device {
public:
    explicit GlDevice(glm::ivec2 backbufferSize);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    const DeviceCaps& Caps() const override { return _caps; }
    glm::ivec2 BackbufferSize() const override { return _backbuffer; }
    void SetBackbufferSize(glm::ivec2 size) { _backbuffer = size; }
    // Lets a test play a device without float colour buffers.
    void OverrideFloatColorBuffer(bool supported) {
        _caps.FloatColorBuffer = supported && _floatColorBufferAvailable;
    }

    void SetRenderTarget(const TargetBinding& binding) override;
    void Clear(bool color, bool depth, const glm::vec4& colorValue, float depthValue) override;
    void SetViewport(const PixelRect& rect) override;
    void SetDepthBias(float bias, float slopeBias) override;
    void Draw(const DrawCall& call) override;
    bool PrepareProgram(ShaderHandle shader, int pass, uint32_t variant) override;
    void WillDrawLightModes(std::span<const int> lightModes) override;
    // See the warm-up above. EndWarmUp returns the programs built or loaded; the contexts stay the
    // caller's, released again on return.
    void BeginWarmUp();
    int EndWarmUp(const std::vector<std::unique_ptr<SharedGlContext>>& contexts);
    bool WarmingUp() const { return _warmingUp; }
    // For a context with KHR_parallel_shader_compile (browsers compile on other threads): before
    // EndWarmUp, StartWarmUpBuilds issues every queued compile and link and returns how many;
    // WarmUpBuildsPending asks the driver, without waiting, how many of those are still building.
    // Once it says 0, EndWarmUp finds every build done. Without the extension the query is not there:
    // call EndWarmUp alone.
    static bool OffersParallelCompile();
    int StartWarmUpBuilds();
    int WarmUpBuildsPending() const;
    // Within a warm-up, after the recorded picture: draws between these two stand for what play
    // may draw later (an idle flame, a closed shop's bar). Each is recorded for every target the
    // recorded draws of its pass's LightMode drew into (none: dropped), and only for a program the
    // warm-up builds anyway, so the device translates that program for the state play will use.
    void BeginSampleDraws();
    void EndSampleDraws();
    // Every program the warm-ups built, in the order they were queued.
    const std::vector<ProgramBuildTime>& ProgramBuildTimes() const { return _buildTimes; }
    void SetProgramCache(std::filesystem::path dir) { _programCache = std::move(dir); }
    bool CopyTexture(RenderTargetHandle src, RenderTargetHandle dst) override;
    void Flush() override;
    bool ReadPixels(RenderTargetHandle target, const PixelRect& rect, std::vector<uint8_t>& rgba) override;

    void OnDestroyed(MeshHandle h) override;
    void OnDestroyed(TextureHandle h) override;
    void OnDestroyed(ShaderHandle h) override;
    void OnDestroyed(RenderTargetHandle h) override;

    // Inspection for tests and the debug overlay.
    uint64_t DrawsMade() const { return _drawsMade; }
    // Draws made with a program in a state it had not been translated for (by a warm-up, a
    // PrepareProgram or an earlier draw): each is a translation the driver makes there and then, a
    // hitch in play. Counted once per program and state; UnprimedStates names each.
    uint64_t UnprimedDraws() const { return _unprimedDraws; }
    const std::vector<std::string>& UnprimedStates() const { return _unprimedStates; }
    // Every program's first draw in each state, in the order they were made.
    const std::vector<FirstDraw>& FirstDraws() const { return _firstDraws; }
    int CompiledProgramCount() const { return static_cast<int>(_programs.size()); }
    // Programs taken from the binary cache instead of being compiled, since the device was made.
    int CachedProgramLoads() const { return _cachedProgramLoads; }
    // Bytes sent to vertex buffers by the last Draw of a mesh (after its first full upload).
    size_t LastVertexUploadBytes() const { return _lastVertexUpload; }
    // Wall time spent sending mesh and texture data to the driver, since the device was made.
    double UploadSeconds() const { return _uploadSeconds; }
    // The format a target actually got (RGBA16F may become RGBA8).
    TextureFormat AllocatedFormat(RenderTargetHandle h);

private:
    struct GlMesh;
    struct GlTexture;
    struct GlTarget;
    struct GlProgram;
    struct TextureSource;
    struct BoundTexture;
    struct WarmDraw;
    struct WarmJob;
    // What a recorded draw drew into, as the warm-up lends it to sample draws.
    struct WarmTarget {
        bool Backbuffer = false;
        int Color = -1, Depth = -1;
        bool DepthRenderbuffer = false;
        float Bias = 0.f, SlopeBias = 0.f;
        friend bool operator==(const WarmTarget&, const WarmTarget&) = default;
    };
    struct ProgramKey {
        uint32_t Shader;
        int Pass;
        uint32_t Variant;
        bool Instanced;
        friend bool operator<(const ProgramKey& a, const ProgramKey& b) {
            if (a.Shader != b.Shader) return a.Shader < b.Shader;
            if (a.Pass != b.Pass) return a.Pass < b.Pass;
            if (a.Variant != b.Variant) return a.Variant < b.Variant;
            return a.Instanced < b.Instanced;
        }
    };

    GlMesh* SyncMesh(MeshHandle h);
    GlTexture* SyncTexture(TextureHandle h);
    GlTarget* SyncTarget(RenderTargetHandle h);
    GlProgram* Program(const DrawCall& call);
    GlProgram* Program(ShaderHandle shader, int pass, uint32_t variant, bool instanced);
    std::unique_ptr<WarmJob> MakeJob(const Shader& shader, int pass, uint32_t variant, bool instanced);
    void Install(WarmJob& job);
    void Record(GlProgram& p, const DrawCall& call);
    void ResolveBindings(const GlProgram& p, WarmDraw& d);
    WarmTarget CurrentTarget() const;
    void NoteLightModeTarget(int lightMode);
    TextureSource ResolveTexture(const TextureBinding* binding);
    BoundTexture ChooseTexture(unsigned uniformType, TextureSource source);
    unsigned SamplerFor(FilterMode filter, WrapMode wrap, bool shadow, bool mips);
    unsigned FramebufferFor(unsigned colorTex, unsigned depthTex, unsigned depthRb);
    void ApplyState(const RenderState& s);
    // Binds the program's textures for the draw; the key of what they are, as a translation sees it.
    uint64_t BindTextures(GlProgram& p, const DrawCall& call);
    void NoteUnprimed(const DrawCall& call, std::string state);
    std::string DriverString();
    void UploadUniforms(GlProgram& p, const DrawCall& call);
    void ReleaseFramebuffersUsing(unsigned tex, unsigned rb);

    DeviceCaps _caps;
    bool _floatColorBufferAvailable = false;
    glm::ivec2 _backbuffer;
    std::unordered_map<uint32_t, std::unique_ptr<GlMesh>> _meshes;       // by handle index
    std::unordered_map<uint32_t, std::unique_ptr<GlTexture>> _textures;  // by handle index
    std::unordered_map<uint32_t, std::unique_ptr<GlTarget>> _targets;    // by handle index
    std::map<ProgramKey, std::unique_ptr<GlProgram>> _programs;
    std::map<std::tuple<unsigned, unsigned, unsigned>, unsigned> _framebuffers;
    std::map<uint32_t, unsigned> _samplers;  // by filter/wrap/compare key
    unsigned _emptyVao = 0;
    unsigned _instanceVbo = 0;
    unsigned _greyCube = 0;
    unsigned _depthOne = 0;
    unsigned _currentFbo = 0;
    unsigned _boundColorTex = 0;
    unsigned _boundDepthTex = 0;
    size_t _lastVertexUpload = 0;
    double _uploadSeconds = 0.0;
    std::vector<uint8_t> _flipScratch;  // a texture's rows bottom-up for its upload
    uint64_t _drawsMade = 0;
    uint64_t _unprimedDraws = 0;
    std::vector<std::string> _unprimedStates;
    std::vector<FirstDraw> _firstDraws;
    bool _warmedUp = false;
    std::filesystem::path _programCache;
    // The target drawn into, as the warm-up records it: formats (-1: none) and depth bias.
    int _colorFormat = -1, _depthFormat = -1;
    bool _depthRenderbuffer = false;
    float _bias = 0.f, _slopeBias = 0.f;
    bool _warmingUp = false;
    bool _sampling = false;
    std::map<int, std::vector<WarmTarget>> _lightModeTargets;  // by LightMode tag id, of recorded draws
    std::vector<std::unique_ptr<WarmJob>> _warmJobs;
    std::vector<ProgramBuildTime> _buildTimes;
    int _cachedProgramLoads = 0;
    bool _warnedHalfFloat = false;
    bool _warnedBaseVertex = false;
};

}  // namespace Engine::Gfx
