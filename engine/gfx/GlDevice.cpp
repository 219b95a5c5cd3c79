#include "engine/gfx/GlDevice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <tuple>

#include <unistd.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/base/Log.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

namespace Engine::Gfx {

namespace {

// A power of two has a single bit set, so subtracting one clears it and sets the bits below: 8 & 7
// is 0, while 6 & 5 is 4. Zero and negative sizes are refused first, since 0 would pass the bit
// test.
bool IsPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// What a driver may translate a program anew for (llvmpipe keys its shader variants on all of it),
// folded into one number, so a draw can tell cheaply whether the warm-up translated its program for
// the state it is made with. The same parts give the same key for a recorded draw and a real one.
// Textures count by kind (target, format, sides a power of two, sampler), not by which one: a new
// texture of a kind already drawn with costs llvmpipe no translation (measured: under 1 ms).
class StateKey {
public:
    // A word at a time (every draw in play folds its state): multiply, then fold the high bits down.
    void Add(uint64_t v) {
        // Folding depends on order, so the recorded and the real draw must add their parts in the
        // same sequence. The product wraps modulo 2^64, and multiplication carries influence only
        // towards higher bits, which is why the shift below brings them back down.
        _hash = (_hash ^ v) * 0x9e3779b97f4a7c15ull;
        _hash ^= _hash >> 32;
    }
    // Folds the bit pattern, not the number: a conversion to an integer would make biases 0.25 and
    // 0.5 both 0. By the same token 0.f and -0.f give different keys although they compare equal.
    void Add(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Add(static_cast<uint64_t>(bits));
    }
    // Packs the small fields into separate bits so none can overlap. Attribute 3 with 4 normalized
    // components of GL_UNSIGNED_BYTE (0x1401) gives 0x0304010000001401 for the first word; stride
    // and offset fill the two halves of the second.
    void AddAttribute(GLuint index, GLint dimension, GLenum type, GLboolean normalized, GLsizei stride,
                      GLuint offset) {
        Add((static_cast<uint64_t>(index) << 56) | (static_cast<uint64_t>(dimension) << 48) |
            (static_cast<uint64_t>(normalized) << 40) | type);
        Add((static_cast<uint64_t>(stride) << 32) | offset);
    }
    // The sampler counts by its GL name. SamplerFor keeps one object per combination of settings,
    // so equal settings have equal names on this device and a recorded draw can match a real one.
    void AddTexture(GLuint unit, GLenum target, int format, bool powerOfTwo, GLuint sampler) {
        Add((static_cast<uint64_t>(unit) << 48) | (static_cast<uint64_t>(format & 0xff) << 40) |
            (static_cast<uint64_t>(powerOfTwo) << 32) | target);
        Add(static_cast<uint64_t>(sampler));
    }
    uint64_t Value() const { return _hash; }

private:
    // A key with nothing added equals this value. Draw relies on it for draws without a mesh: it
    // passes StateKey().Value() as the layout, which is what WarmDraw::Parts gets from an empty
    // attribute list.
    uint64_t _hash = 1469598103934665603ull;
};

// Adds the wall time of its scope to a running total (the device's upload time).
struct UploadClock {
    // Held by reference, so the total must outlive the clock. The time is added in the destructor,
    // which also covers scopes left by an early return.
    double& Total;
    std::chrono::steady_clock::time_point Began = std::chrono::steady_clock::now();
    ~UploadClock() {
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
    }
};

}  // namespace

// GL objects of one mesh slot. Slots are found by handle index, which a later mesh can take over;
// HandleId keeps the full id so SyncMesh notices the change of owner and OnDestroyed leaves a
// newer owner alone.
struct GlDevice::GlMesh {
    uint32_t HandleId = 0;
    uint32_t LayoutVersion = 0;
    uint64_t Layout = 0;  // its attribute layout as the translation key counts it
    GLuint Vao = 0;
    GLuint Vbo[Mesh::MaxStreams] = {0, 0, 0, 0};
    GLuint Ibo = 0;
};

// GL copy of one texture slot, with the facts a draw needs without asking the Texture again.
// HandleId and Version together tell SyncTexture whether the copy is current.
struct GlDevice::GlTexture {
    uint32_t HandleId = 0;
    uint32_t Version = 0;
    GLuint Tex = 0;
    GLenum Target = GL_TEXTURE_2D;
    SamplerState Sampler;
    // Decides whether SamplerFor may choose a mipmapped minifying filter; with one on a texture
    // that has no mip levels, GL treats the texture as incomplete.
    bool Mipmaps = false;
    int Format = static_cast<int>(TextureFormat::RGBA8);
    bool PowerOfTwo = true;  // both sides
};

// GL storage of one render target slot. Colour and depth targets are both textures, so either kind
// can be sampled later.
struct GlDevice::GlTarget {
    uint32_t HandleId = 0;
    GLuint Tex = 0;
    GLuint DepthRb = 0;  // the implicit depth of a colour target used as a camera target
    // The format really allocated, which can differ from Desc.Format: an RGBA16F request is held
    // as RGBA8 on a device without float colour buffers. Draw keys, read-back and depth tests go
    // by this one.
    TextureFormat Format = TextureFormat::RGBA8;
    RenderTargetDesc Desc;
};

// One linked shader variant and what is known about drawing with it. A failed build stays in the
// map with Failed set, so later draws are skipped without compiling and logging the same error
// again.
struct GlDevice::GlProgram {
    struct Uniform {
        GLint Location;
        GLenum Type;
        // Number of array elements, 1 for a plain uniform. UploadUniforms never sends more than
        // this many.
        GLint Size;
        int PropertyId;
        int Unit;  // texture unit of a sampler, else -1
    };
    GLuint Program = 0;
    bool Failed = false;
    bool Drawn = false;  // drawn with once by PrepareProgram, so the driver has translated it
    std::vector<Uniform> Uniforms;
    // Translation keys of the states it was primed or drawn with; Drawn once a real draw used it.
    struct KnownState {
        uint64_t Key;
        bool Drawn;
    };
    std::vector<KnownState> States;
    // Not owned: the job lives in _warmJobs. EndWarmUp resets the pointer before the jobs are
    // destroyed, and destroying the shader removes the job together with the program.
    WarmJob* Job = nullptr;  // while the warm-up has it queued or recorded
};

namespace {

// GL takes offsets into the bound buffer as pointers.
const void* BufferOffset(uintptr_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): the GL API's form
}

struct GlFormat {
    GLenum Internal, Format, Type;
};

// Pairs the sized internal format with the transfer format and type GLES 3.0 accepts for it. The
// type also describes the pixels SyncTexture uploads, so its size has to agree with BytesPerPixel:
// Depth24 goes up as 32-bit words, 4 bytes each.
GlFormat FormatOf(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBA8:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBA16F:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case TextureFormat::R8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case TextureFormat::Depth24:
            return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        case TextureFormat::Depth32F:
            return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

GLenum BlendOf(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a number outside the enumeration, such as one cast from a material's float
    // property. The other conversions here end in a default for the same case.
    return GL_ONE;
}

// Disabled has an answer only for completeness: ApplyRenderState switches the depth test off for
// it and does not call this function.
GLenum CompareOf(CompareFunction c) {
    switch (c) {
        case CompareFunction::Disabled:
        case CompareFunction::Always:
            return GL_ALWAYS;
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
    }
    return GL_LEQUAL;
}

GLenum TopologyOf(MeshTopology t) {
    switch (t) {
        case MeshTopology::Triangles:
            return GL_TRIANGLES;
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::Points:
            return GL_POINTS;
    }
    return GL_TRIANGLES;
}

// Sets both outputs on every path. Normalized integers reach the shader as fractions, so UNorm8
// 255 reads as 1.0 and SNorm8 -127 as -1.0, while the float formats are passed as they are.
void VertexFormatOf(VertexAttributeFormat f, GLenum& type, GLboolean& normalized) {
    switch (f) {
        case VertexAttributeFormat::Float32:
            type = GL_FLOAT;
            normalized = GL_FALSE;
            return;
        case VertexAttributeFormat::Float16:
            type = GL_HALF_FLOAT;
            normalized = GL_FALSE;
            return;
        case VertexAttributeFormat::UNorm8:
            type = GL_UNSIGNED_BYTE;
            normalized = GL_TRUE;
            return;
        case VertexAttributeFormat::SNorm8:
            type = GL_BYTE;
            normalized = GL_TRUE;
            return;
        case VertexAttributeFormat::UNorm16:
            type = GL_UNSIGNED_SHORT;
            normalized = GL_TRUE;
            return;
        case VertexAttributeFormat::SNorm16:
            type = GL_SHORT;
            normalized = GL_TRUE;
            return;
    }
    type = GL_FLOAT;
    normalized = GL_FALSE;
}

// Decides which uniforms get a texture unit in ReadUniforms. The others keep unit -1 and are set
// by UploadUniforms, so the two upload paths split the uniforms by this test.
bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW || type == GL_SAMPLER_CUBE ||
           type == GL_SAMPLER_3D || type == GL_SAMPLER_2D_ARRAY;
}

// The length GL reports includes the closing zero, which the trimming loop removes along with
// trailing newlines. A length of 0 still allocates one character, leaving data() a valid buffer,
// and ends as an empty string.
std::string ShaderLog(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(program, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// Sets every switch and mask on each call instead of tracking what changed, so nothing from the
// previous draw, a Clear or a translating draw can leak in. Factors of a feature that is off are
// left alone, since GL ignores them.
void ApplyRenderState(const RenderState& s) {
    if (s.Blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendOf(s.SrcBlend), BlendOf(s.DstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    // Without the depth test GL writes no depth either, whatever the depth mask below says. A pass
    // that must write depth unconditionally needs CompareFunction::Always.
    if (s.ZTest == CompareFunction::Disabled) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareOf(s.ZTest));
    }
    glDepthMask(s.ZWrite ? GL_TRUE : GL_FALSE);
    if (s.Cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // Front means clockwise here, as set by glFrontFace(GL_CW) in the constructor and repeated
        // for the warm-up's own contexts.
        glCullFace(s.Cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // The mask's bits run A, B, G, R from the lowest: 14 (8 + 4 + 2) writes red, green and blue
    // and leaves alpha untouched.
    glColorMask((s.ColorMask & ColorWriteR) != 0, (s.ColorMask & ColorWriteG) != 0,
                (s.ColorMask & ColorWriteB) != 0, (s.ColorMask & ColorWriteA) != 0);
}

// Two exact zeros switch the offset off altogether; a single non-zero value is enough to enable
// it.
void ApplyDepthBias(float bias, float slopeBias) {
    if (bias == 0.f && slopeBias == 0.f) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // GL takes the slope factor first and the constant units second, the reverse of this
    // function's parameters.
    glPolygonOffset(slopeBias, bias);
}

// The position in this table is the attribute location that Start binds the name to, and SyncMesh
// enables arrays by the same number. The order must therefore follow VertexAttribute, or meshes
// would feed the wrong shader inputs.
const char* AttributeNames[VertexAttributeCount] = {"a_Position",  "a_Normal",    "a_Tangent",
                                                    "a_Color",     "a_TexCoord0", "a_TexCoord1",
                                                    "a_TexCoord2", "a_TexCoord3"};

}  // namespace

// Needs a current GL context, since it queries and creates objects at once. The front-face rule
// and the constant attribute values set here belong to that context alone, which is why
// Scratch::Begin repeats them for others.
GlDevice::GlDevice(glm::ivec2 backbufferSize) : _backbuffer(backbufferSize) {
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!e) continue;
        if (!std::strcmp(e, "GL_EXT_color_buffer_float") || !std::strcmp(e, "GL_EXT_color_buffer_half_float"))
            _floatColorBufferAvailable = true;
    }
    _caps.FloatColorBuffer = _floatColorBufferAvailable;
    _caps.CopyTextureSupport = true;
    _caps.UsesReversedZBuffer = false;
    // The starting value stands if the query writes nothing; 2048 is also the least GLES 3.0
    // guarantees.
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    _caps.MaxTextureSize = maxSize;

    glFrontFace(GL_CW);
    // Bound for draws without a mesh, whose vertex shader works from the vertex index. It has no
    // arrays enabled of its own; only instanced draws add the matrix columns for the length of the
    // draw.
    glGenVertexArrays(1, &_emptyVao);
    glGenBuffers(1, &_instanceVbo);
    // Values a shader reads for attributes the mesh does not have.
    glVertexAttrib4f(AttributeLocation::Normal, 0.f, 1.f, 0.f, 0.f);
    glVertexAttrib4f(AttributeLocation::Tangent, 1.f, 0.f, 0.f, 1.f);
    glVertexAttrib4f(AttributeLocation::Color, 1.f, 1.f, 1.f, 1.f);

    const uint8_t grey[4] = {128, 128, 128, 128};
    glGenTextures(1, &_greyCube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _greyCube);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     grey);
    glGenTextures(1, &_depthOne);
    glBindTexture(GL_TEXTURE_2D, _depthOne);
    const float one = 1.f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The first device made becomes the active one; later ones do not displace it.
    if (!Device::Active()) Device::SetActive(this);
}

// The context must still be current. Names that were never created are 0, and GL's delete calls
// ignore 0, so half-filled slots and failed programs need no test.
GlDevice::~GlDevice() {
    for (auto& [i, m] : _meshes) {
        glDeleteVertexArrays(1, &m->Vao);
        glDeleteBuffers(Mesh::MaxStreams, m->Vbo);
        glDeleteBuffers(1, &m->Ibo);
    }
    for (auto& [i, t] : _textures)
        glDeleteTextures(1, &t->Tex);
    for (auto& [i, t] : _targets) {
        glDeleteTextures(1, &t->Tex);
        glDeleteRenderbuffers(1, &t->DepthRb);
    }
    for (auto& [k, p] : _programs)
        glDeleteProgram(p->Program);
    for (auto& [k, fbo] : _framebuffers)
        glDeleteFramebuffers(1, &fbo);
    for (auto& [k, s] : _samplers)
        glDeleteSamplers(1, &s);
    glDeleteVertexArrays(1, &_emptyVao);
    glDeleteBuffers(1, &_instanceVbo);
    glDeleteTextures(1, &_greyCube);
    glDeleteTextures(1, &_depthOne);
}

// --- Resources --------------------------------------------------------------------------------------

GlDevice::GlMesh* GlDevice::SyncMesh(MeshHandle h) {
    // Brings the GL copy of a mesh up to date and returns it, or null for a handle that no longer
    // names a mesh. The pointer belongs to the slot and is valid until the mesh is destroyed.
    Mesh* mesh = Mesh::Get(h);
    if (!mesh) return nullptr;
    auto& slot = _meshes[h.Index()];
    if (!slot) slot = std::make_unique<GlMesh>();
    GlMesh& g = *slot;
    // Counts bytes sent as partial stream updates by this call only. It stays 0 after a full
    // rebuild and does not include index data.
    _lastVertexUpload = 0;
    const GLenum usage = mesh->IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // A new owner of the slot or a changed layout needs everything sent again, because buffer
    // sizes and attribute pointers may differ. Otherwise the code below sends just the byte ranges
    // marked dirty.
    if (g.HandleId != h.Id || g.LayoutVersion != mesh->LayoutVersion()) {
        const UploadClock clock{_uploadSeconds};
        // The GL names are kept when another mesh takes over the slot; only their contents and
        // attribute setup are replaced.
        if (!g.Vao) {
            glGenVertexArrays(1, &g.Vao);
            glGenBuffers(Mesh::MaxStreams, g.Vbo);
            glGenBuffers(1, &g.Ibo);
        }
        glBindVertexArray(g.Vao);
        for (int s = 0; s < Mesh::MaxStreams; ++s) {
            glBindBuffer(GL_ARRAY_BUFFER, g.Vbo[s]);
            const auto& data = mesh->StreamData(s);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()),
                         data.empty() ? nullptr : data.data(), usage);
        }
        StateKey layout;
        for (int a = 0; a < VertexAttributeCount; ++a) {
            const Mesh::AttributeSlot& slotA = mesh->Attribute(static_cast<VertexAttribute>(a));
            if (!slotA.Present) {
                // The vertex array may still have this attribute enabled from an earlier layout or
                // mesh. Once disabled, the shader reads the constant value set in the constructor,
                // for example white for a missing colour.
                glDisableVertexAttribArray(a);
                continue;
            }
            GLenum type;
            GLboolean normalized;
            VertexFormatOf(slotA.Desc.Format, type, normalized);
            layout.AddAttribute(static_cast<GLuint>(a), slotA.Desc.Dimension, type, normalized,
                                mesh->StreamStride(slotA.Desc.Stream), static_cast<GLuint>(slotA.Offset));
            // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that
            // moment, so the stream has to be bound before it.
            glBindBuffer(GL_ARRAY_BUFFER, g.Vbo[slotA.Desc.Stream]);
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, slotA.Desc.Dimension, type, normalized,
                                  mesh->StreamStride(slotA.Desc.Stream),
                                  BufferOffset(static_cast<uintptr_t>(slotA.Offset)));
        }
        // The index buffer binding is part of the vertex array, so it is made while g.Vao is
        // bound. Draw then needs to bind only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(uint16_t)),
                     mesh->Indices().empty() ? nullptr : mesh->Indices().data(), usage);
        // Unbound at once so that a later index buffer binding cannot change this mesh's vertex
        // array.
        glBindVertexArray(0);
        g.HandleId = h.Id;
        g.LayoutVersion = mesh->LayoutVersion();
        g.Layout = layout.Value();
        mesh->ClearDirty();
        return &g;
    }
    for (int s = 0; s < Mesh::MaxStreams; ++s) {
        const Mesh::DirtyRange& d = mesh->StreamDirty(s);
        if (d.Empty()) continue;
        const UploadClock clock{_uploadSeconds};
        glBindBuffer(GL_ARRAY_BUFFER, g.Vbo[s]);
        // Ranges are in bytes, with End one past the last: Begin 64 and End 96 sends 32 bytes to
        // the same offset in the buffer. The buffer already has the right size, since it was
        // allocated in the full rebuild.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(d.Begin),
                        static_cast<GLsizeiptr>(d.End - d.Begin), mesh->StreamData(s).data() + d.Begin);
        _lastVertexUpload += d.End - d.Begin;
    }
    if (!mesh->IndexDirty().Empty()) {
        const Mesh::DirtyRange& d = mesh->IndexDirty();
        const UploadClock clock{_uploadSeconds};
        // With some mesh's vertex array bound, the index buffer binding below would be written
        // into it and make that mesh draw with these indices.
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
        // The index range is in bytes too, hence the cast of the 16-bit data: changing indices 3
        // to 5 means bytes 6 to 12.
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(d.Begin),
                        static_cast<GLsizeiptr>(d.End - d.Begin),
                        reinterpret_cast<const uint8_t*>(mesh->Indices().data()) + d.Begin);
    }
    mesh->ClearDirty();
    return &g;
}

GlDevice::GlTexture* GlDevice::SyncTexture(TextureHandle h) {
    // Returns the current GL copy, uploading if needed, or null for an unknown handle. It binds
    // and then unbinds on the active texture unit, so a caller in the middle of binding samplers
    // has to choose the unit first.
    Texture* tex = Texture::Get(h);
    if (!tex) return nullptr;
    auto& slot = _textures[h.Index()];
    if (!slot) slot = std::make_unique<GlTexture>();
    GlTexture& g = *slot;
    if (g.HandleId == h.Id && g.Version == tex->Version()) return &g;
    // The version moved on but the texture has no pixels left to send. The GL copy is kept and
    // marked current, so the test is not repeated for each draw.
    if (!tex->IsReadable() && g.HandleId == h.Id) {
        g.Version = tex->Version();
        return &g;
    }
    // Its pixels went with an upload to another device: read them again.
    if (!tex->IsReadable()) tex->ReloadPixels();
    const TextureDesc& d = tex->Desc();
    const UploadClock clock{_uploadSeconds};
    // A GL texture name keeps the target it was first bound to, so a slot that goes from a 2D
    // texture to a cube map cannot reuse it. The same texture with a new version keeps its name.
    if (g.Tex && g.HandleId != h.Id) {
        glDeleteTextures(1, &g.Tex);
        g.Tex = 0;
    }
    if (!g.Tex) glGenTextures(1, &g.Tex);
    g.Target = d.Dimension == TextureDimension::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glBindTexture(g.Target, g.Tex);
    const GlFormat f = FormatOf(d.Format);
    // GL assumes rows padded to 4 bytes by default. Rows here are tightly packed, so a
    // 3-pixel-wide R8 texture would otherwise be read with one byte too many per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t rowBytes = static_cast<size_t>(d.Width) * BytesPerPixel(d.Format);
    std::vector<uint8_t>& flipped = _flipScratch;  // kept: a texture updated every frame reuses it
    for (int face = 0; face < tex->FaceCount(); ++face) {
        const auto& px = tex->Pixels(face);
        // Null makes GL allocate the storage without filling it, which serves textures that have
        // no pixel data.
        const uint8_t* data = px.empty() ? nullptr : px.data();
        // Only 2D images are flipped; cube faces go up as stored, matching the cube map face
        // convention of GL. In a 4-row image, row 0 of the upload comes from row 3 of the source.
        if (data && g.Target == GL_TEXTURE_2D) {
            // Images are stored top row first; GL's v = 0 is the bottom row.
            flipped.resize(px.size());
            for (int y = 0; y < d.Height; ++y)
                std::memcpy(flipped.data() + y * rowBytes, px.data() + (d.Height - 1 - y) * rowBytes,
                            rowBytes);
            data = flipped.data();
        }
        const GLenum target =
            g.Target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        glTexImage2D(target, 0, static_cast<GLint>(f.Internal), d.Width, d.Height, 0, f.Format, f.Type, data);
    }
    // Built after the loop because a cube map needs all six faces before its mip levels can be
    // generated.
    if (d.Mipmaps) glGenerateMipmap(g.Target);
    glBindTexture(g.Target, 0);
    g.HandleId = h.Id;
    g.Version = tex->Version();
    g.Sampler = d.Sampler;
    g.Mipmaps = d.Mipmaps;
    g.Format = static_cast<int>(d.Format);
    g.PowerOfTwo = IsPowerOfTwo(d.Width) && IsPowerOfTwo(d.Height);
    // Must follow the last read of the pixels, which a texture may give up once they are uploaded.
    // glTexImage2D has copied them by the time it returns.
    tex->OnUploaded();
    return &g;
}

GlDevice::GlTarget* GlDevice::SyncTarget(RenderTargetHandle h) {
    // Creates the storage of a render target on first use and returns it, or null for an unknown
    // handle. Unlike textures there is no version: for a given id the description is read once, so
    // a changed size needs a new handle.
    RenderTarget* rt = RenderTarget::Get(h);
    if (!rt) return nullptr;
    auto& slot = _targets[h.Index()];
    if (slot && slot->HandleId == h.Id) return slot.get();
    if (slot) {
        // Cached framebuffers are keyed by GL names, and GL may hand a deleted name out again.
        // Dropping them first keeps a new texture from matching a framebuffer that was built for
        // the old one.
        ReleaseFramebuffersUsing(slot->Tex, slot->DepthRb);
        glDeleteTextures(1, &slot->Tex);
        glDeleteRenderbuffers(1, &slot->DepthRb);
    }
    slot = std::make_unique<GlTarget>();
    GlTarget& g = *slot;
    g.HandleId = h.Id;
    g.Desc = rt->Desc();
    g.Format = g.Desc.Format;
    // Warned once per device and then applied silently. Only g.Format changes; the description
    // keeps what was asked for.
    if (g.Format == TextureFormat::RGBA16F && !_caps.FloatColorBuffer) {
        if (!_warnedHalfFloat)
            Log::Warning("GlDevice: no float colour buffers on this device; RGBA16F targets use RGBA8");
        _warnedHalfFloat = true;
        g.Format = TextureFormat::RGBA8;
    }
    const GlFormat f = FormatOf(g.Format);
    glGenTextures(1, &g.Tex);
    glBindTexture(GL_TEXTURE_2D, g.Tex);
    // Storage only: the contents are undefined until something clears or draws into the target.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.Internal), g.Desc.Width, g.Desc.Height, 0, f.Format,
                 f.Type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return &g;
}

TextureFormat GlDevice::AllocatedFormat(RenderTargetHandle h) {
    // Asking for the format allocates the target if it does not exist yet, because the fallback is
    // decided there. An unknown handle answers RGBA8.
    GlTarget* t = SyncTarget(h);
    return t ? t->Format : TextureFormat::RGBA8;
}

GLuint GlDevice::FramebufferFor(unsigned colorTex, unsigned depthTex, unsigned depthRb) {
    // Zero in any place means no such attachment. Callers pass at most one of depthTex and
    // depthRb, as both go to the same attachment point.
    const auto key = std::make_tuple(colorTex, depthTex, depthRb);
    if (auto it = _framebuffers.find(key); it != _framebuffers.end()) return it->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    // A framebuffer built here is left bound, while one found in the cache is not, so callers must
    // bind the result themselves.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (colorTex) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    if (depthTex) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
    if (depthRb) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    // A depth-only framebuffer has no colour image, so drawing and reading colour are switched off
    // for it. This setting is stored in the framebuffer and need not be repeated on later binds.
    const GLenum drawBuffer = colorTex ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    glDrawBuffers(1, &drawBuffer);
    glReadBuffer(drawBuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is logged but still cached, so the message comes once and not on
    // each bind.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("GlDevice: framebuffer incomplete (status 0x", std::hex, status, ")");
    _framebuffers[key] = fbo;
    return fbo;
}

void GlDevice::ReleaseFramebuffersUsing(unsigned tex, unsigned rb) {
    for (auto it = _framebuffers.begin(); it != _framebuffers.end();) {
        const auto& [c, d, r] = it->first;
        // The zero tests matter: 0 stands for an absent attachment, and without them an rb of 0
        // would match every framebuffer that has no depth renderbuffer.
        if ((tex && (c == tex || d == tex)) || (rb && r == rb)) {
            // Deleting the bound framebuffer makes GL fall back to the default one. Doing it
            // explicitly keeps _currentFbo equal to what is really bound.
            if (_currentFbo == it->second) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                _currentFbo = 0;
            }
            glDeleteFramebuffers(1, &it->second);
            it = _framebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

void GlDevice::OnDestroyed(MeshHandle h) {
    auto it = _meshes.find(h.Index());
    // The slot may already belong to a newer mesh that reused the index; its objects must survive
    // the late notice about the old handle.
    if (it == _meshes.end() || it->second->HandleId != h.Id) return;
    glDeleteVertexArrays(1, &it->second->Vao);
    glDeleteBuffers(Mesh::MaxStreams, it->second->Vbo);
    glDeleteBuffers(1, &it->second->Ibo);
    _meshes.erase(it);
}

void GlDevice::OnDestroyed(TextureHandle h) {
    auto it = _textures.find(h.Index());
    if (it == _textures.end() || it->second->HandleId != h.Id) return;
    glDeleteTextures(1, &it->second->Tex);
    _textures.erase(it);
}

void GlDevice::OnDestroyed(ShaderHandle h) {
    for (auto it = _programs.begin(); it != _programs.end();) {
        // One shader can have many programs, one for each pass, variant and instancing choice
        // used, so the whole map is searched.
        if (it->first.Shader == h.Id) {
            // A queued job holds bare pointers to this program and to the shader, so it has to go
            // before they do.
            if (WarmJob* job = it->second->Job)
                std::erase_if(_warmJobs, [job](const std::unique_ptr<WarmJob>& j) { return j.get() == job; });
            glDeleteProgram(it->second->Program);
            it = _programs.erase(it);
        } else {
            ++it;
        }
    }
}

void GlDevice::OnDestroyed(RenderTargetHandle h) {
    auto it = _targets.find(h.Index());
    if (it == _targets.end() || it->second->HandleId != h.Id) return;
    ReleaseFramebuffersUsing(it->second->Tex, it->second->DepthRb);
    // ResolveTexture compares textures with these names to refuse reading from the bound target.
    // Left in place, a new texture given the same name would be taken for the target and replaced
    // by the fallback.
    if (_boundColorTex == it->second->Tex) _boundColorTex = 0;
    if (_boundDepthTex == it->second->Tex) _boundDepthTex = 0;
    glDeleteTextures(1, &it->second->Tex);
    glDeleteRenderbuffers(1, &it->second->DepthRb);
    _targets.erase(it);
}

// --- Targets ----------------------------------------------------------------------------------------

void GlDevice::SetRenderTarget(const TargetBinding& b) {
    GlTarget* color = b.Color ? SyncTarget(b.Color) : nullptr;
    GlTarget* depth = b.Depth ? SyncTarget(b.Depth) : nullptr;
    // Colour to the backbuffer wins over any texture given. A binding that names only the
    // backbuffer's depth also ends here, since GL offers that depth only through the default
    // framebuffer.
    if (b.ColorBackbuffer || (!color && !depth && b.DepthBackbuffer)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _currentFbo = 0;
        _boundColorTex = _boundDepthTex = 0;
        // The formats recorded for the backbuffer are fixed labels for the draw keys, not a query
        // of the real surface. Recorded and real draws get the same labels, which is all the
        // comparison needs.
        _colorFormat = static_cast<int>(TextureFormat::RGBA8);
        _depthFormat = static_cast<int>(TextureFormat::Depth24);
        _depthRenderbuffer = true;
    } else if (!color && !depth) {
        // Nothing usable was named, so the previous target stays bound and the load actions are
        // skipped too.
        return;
    } else {
        GLuint rb = 0;
        if (color && !depth && b.DepthBackbuffer) {
            // A colour target standing in for the camera target gets a depth buffer of its own.
            if (!color->DepthRb) {
                // Made once and kept with the colour target, in its size. Being a renderbuffer, it
                // cannot be sampled.
                glGenRenderbuffers(1, &color->DepthRb);
                glBindRenderbuffer(GL_RENDERBUFFER, color->DepthRb);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, color->Desc.Width,
                                      color->Desc.Height);
                glBindRenderbuffer(GL_RENDERBUFFER, 0);
            }
            rb = color->DepthRb;
        }
        _currentFbo = FramebufferFor(color ? color->Tex : 0, depth ? depth->Tex : 0, rb);
        glBindFramebuffer(GL_FRAMEBUFFER, _currentFbo);
        // Remembered for the feedback check in ResolveTexture; 0 means that attachment is not a
        // texture.
        _boundColorTex = color ? color->Tex : 0;
        _boundDepthTex = depth ? depth->Tex : 0;
        // -1 marks an absent attachment, so a depth-only pass and a colour pass get different draw
        // keys.
        _colorFormat = color ? static_cast<int>(color->Format) : -1;
        _depthFormat = depth ? static_cast<int>(depth->Format)
                       : rb  ? static_cast<int>(TextureFormat::Depth24)
                             : -1;
        _depthRenderbuffer = !depth && rb;
    }
    // Don't-care loads let tiled GPUs skip reading the old contents back.
    GLenum discard[2];
    int n = 0;
    const bool defaultFbo = _currentFbo == 0;
    // The default framebuffer names its buffers GL_COLOR and GL_DEPTH, while framebuffer objects
    // use attachment names; the wrong kind is a GL error.
    if (b.ColorLoad == LoadAction::DontCare && (color || defaultFbo))
        discard[n++] = defaultFbo ? GL_COLOR : GL_COLOR_ATTACHMENT0;
    if (b.DepthLoad == LoadAction::DontCare && (depth || defaultFbo || b.DepthBackbuffer))
        discard[n++] = defaultFbo ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    if (n > 0) glInvalidateFramebuffer(GL_FRAMEBUFFER, n, discard);
    if (b.ColorLoad == LoadAction::Clear || b.DepthLoad == LoadAction::Clear)
        Clear(b.ColorLoad == LoadAction::Clear, b.DepthLoad == LoadAction::Clear, glm::vec4(0.f), 1.f);
}

void GlDevice::Clear(bool color, bool depth, const glm::vec4& c, float d) {
    // Clears whatever framebuffer is bound. Colour and depth are chosen separately, and with
    // neither chosen no glClear is issued.
    GLbitfield mask = 0;
    if (color) {
        // glClear obeys the write masks, so a mask left by the last draw would keep channels or
        // depth from being cleared. The masks are not put back, because ApplyRenderState sets them
        // again for each draw.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c.r, c.g, c.b, c.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        glClearDepthf(d);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glDisable(GL_SCISSOR_TEST);
    if (mask) glClear(mask);
}

void GlDevice::SetViewport(const PixelRect& r) {
    glViewport(r.X, r.Y, r.Width, r.Height);
}

void GlDevice::SetDepthBias(float bias, float slopeBias) {
    // Kept besides being applied: the bias is part of each draw's key, and it has to be restored
    // after translating draws have changed the GL setting.
    _bias = bias;
    _slopeBias = slopeBias;
    ApplyDepthBias(bias, slopeBias);
}

bool GlDevice::CopyTexture(RenderTargetHandle src, RenderTargetHandle dst) {
    // Copies a whole target into another and returns false when one is unknown or only one of them
    // holds depth. Different sizes are scaled with nearest filtering, the one filter GL allows for
    // depth blits.
    GlTarget* s = SyncTarget(src);
    GlTarget* d = SyncTarget(dst);
    if (!s || !d) return false;
    const bool depth = IsDepthFormat(s->Format);
    if (depth != IsDepthFormat(d->Format)) return false;
    const GLuint readFbo = depth ? FramebufferFor(0, s->Tex, 0) : FramebufferFor(s->Tex, 0, 0);
    const GLuint drawFbo = depth ? FramebufferFor(0, d->Tex, 0) : FramebufferFor(d->Tex, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    // Blits are clipped by the scissor test, which could cut the copy short.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, s->Desc.Width, s->Desc.Height, 0, 0, d->Desc.Width, d->Desc.Height,
                      depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds GL_FRAMEBUFFER for both reading and drawing, undoing the two separate bindings above.
    glBindFramebuffer(GL_FRAMEBUFFER, _currentFbo);
    return true;
}

void GlDevice::Flush() {
    glFlush();
}

bool GlDevice::ReadPixels(RenderTargetHandle target, const PixelRect& r, std::vector<uint8_t>& rgba) {
    // Zero reads the default framebuffer, used when no target is given. A depth target or unknown
    // handle returns before rgba is resized.
    GLuint fbo = 0;
    if (target) {
        GlTarget* t = SyncTarget(target);
        if (!t || IsDepthFormat(t->Format)) return false;
        fbo = FramebufferFor(t->Tex, 0, 0);
    }
    // Four bytes per pixel, rows tightly packed from the bottom up: a 2x2 rectangle gives 16
    // bytes, the lower row first.
    rgba.resize(static_cast<size_t>(r.Width) * r.Height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Float colour buffers are read as floats in GLES 3.0, so the bytes are made here. Values are
    // clamped first: 0.5 becomes 128 (127.5 + 0.5, cut) and 2.0 becomes 255.
    if (target && AllocatedFormat(target) == TextureFormat::RGBA16F) {
        std::vector<float> f(static_cast<size_t>(r.Width) * r.Height * 4);
        glReadPixels(r.X, r.Y, r.Width, r.Height, GL_RGBA, GL_FLOAT, f.data());
        for (size_t i = 0; i < f.size(); ++i)
            // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so + 0.5 rounds
            rgba[i] = static_cast<uint8_t>(std::clamp(f[i], 0.f, 1.f) * 255.f + 0.5f);
    } else {
        glReadPixels(r.X, r.Y, r.Width, r.Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _currentFbo);
    return glGetError() == GL_NO_ERROR;
}

// --- Programs ---------------------------------------------------------------------------------------

namespace {

// FNV-1a, 64 bits: names a cached binary by the sources it was built from.
uint64_t Fnv1a(std::string_view text, uint64_t hash = 1469598103934665603ull) {
    for (const char c : text) {
        // The cast stops a negative char from being sign-extended, which would flip the upper 56
        // bits for any byte above 127. Passing one call's result as the next call's start value
        // hashes two texts as if joined.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    // glGetString may return null, for instance after an error, and a std::string must not be
    // built from null.
    return s ? s : "";
}

// LoadBinary refuses a file that does not begin with these bytes, so a new file layout needs a new
// value. So does a change to the attribute locations bound in Start: they are baked into the
// binary, but the file name covers only the shader sources.
constexpr char CacheMagic[8] = {'P', 'L', 'W', 'P', 'R', 'G', '1', '\n'};

double MsSince(std::chrono::steady_clock::time_point began) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace

// What a texture property names, as this device holds it (Tex 0: nothing usable).
struct GlDevice::TextureSource {
    // Tex takes part in the comparison below, so two draws that differ only in which texture they
    // use are recorded separately, although their keys can come out equal.
    GLuint Tex = 0;
    GLenum Target = GL_TEXTURE_2D;
    SamplerState Sampler{FilterMode::Bilinear, WrapMode::Clamp};
    bool Depth = false;
    bool Mips = false;
    int Format = static_cast<int>(TextureFormat::RGBA8);
    bool PowerOfTwo = true;
    friend bool operator==(const TextureSource&, const TextureSource&) = default;
};

// What one sampler unit gets for a draw.
struct GlDevice::BoundTexture {
    GLuint Unit = 0;
    GLenum Target = GL_TEXTURE_2D;
    GLuint Tex = 0;
    // A GL sampler object from SamplerFor. It overrides the texture's own filtering, so one
    // texture can be read in different ways on different units.
    GLuint Sampler = 0;
    int Format = static_cast<int>(TextureFormat::RGBA8);
    bool PowerOfTwo = true;
};

namespace {

// Everything of a draw but its vertex layout and textures, which come as keys of their own.
struct DrawKeyParts {
    // Draw and WarmDraw::Parts fill this by position, so the order of these members must not
    // change without changing both.
    RenderState State;
    float Bias = 0.f, SlopeBias = 0.f;
    bool Backbuffer = false;
    int Color = -1, Depth = -1;
    bool DepthRenderbuffer = false;
    GLenum Mode = GL_TRIANGLES;
    bool Indexed = false, Instanced = false;
    uint64_t Layout = 0, Textures = 0;

    uint64_t Key() const {
        StateKey k;
        // Each field has a byte of its own, so no two combinations of these values share a word.
        // The order of the Add calls is free, as both kinds of draw go through this one function.
        k.Add((static_cast<uint64_t>(State.Blend) << 56) | (static_cast<uint64_t>(State.SrcBlend) << 48) |
              (static_cast<uint64_t>(State.DstBlend) << 40) | (static_cast<uint64_t>(State.ZTest) << 32) |
              (static_cast<uint64_t>(State.ZWrite) << 24) | (static_cast<uint64_t>(State.Cull) << 16) |
              State.ColorMask);
        k.Add(Bias);
        k.Add(SlopeBias);
        // Masking with 0xff turns an absent format (-1) into 255. Unmasked, its sign extension
        // would set all the higher bits and hide the Backbuffer flag.
        k.Add((static_cast<uint64_t>(Backbuffer) << 56) | (static_cast<uint64_t>(Color & 0xff) << 48) |
              (static_cast<uint64_t>(Depth & 0xff) << 40) | (static_cast<uint64_t>(DepthRenderbuffer) << 32) |
              (static_cast<uint64_t>(Indexed) << 24) | (static_cast<uint64_t>(Instanced) << 16) | Mode);
        k.Add(Layout);
        k.Add(Textures);
        return k.Value();
    }
    // Readable form of the same parts for the report of unprimed draws. snprintf cuts the text at
    // 255 characters, so a long one is shortened and cannot overflow.
    std::string Describe() const {
        char text[256];
        std::snprintf(
            text, sizeof text,
            "blend %d %d %d, z %d %d, cull %d, mask %d, bias %g %g, colour %d depth %d%s%s, mode %u%s%s, "
            "layout %016llx, textures %016llx",
            State.Blend, static_cast<int>(State.SrcBlend), static_cast<int>(State.DstBlend),
            static_cast<int>(State.ZTest), State.ZWrite, static_cast<int>(State.Cull), State.ColorMask, Bias,
            SlopeBias, Color, Depth, DepthRenderbuffer ? " (renderbuffer)" : "",
            Backbuffer ? " (backbuffer)" : "", Mode, Indexed ? " indexed" : "", Instanced ? " instanced" : "",
            static_cast<unsigned long long>(Layout), static_cast<unsigned long long>(Textures));
        return text;
    }
};

}  // namespace

// A draw the warm-up recorded: everything a driver may translate a program anew for.
struct GlDevice::WarmDraw {
    struct Attribute {
        GLuint Index;
        GLint Dimension;
        GLenum Type;
        GLboolean Normalized;
        GLsizei Stride;
        GLuint Offset;
        friend bool operator==(const Attribute&, const Attribute&) = default;
    };
    struct Texture {
        int PropertyId;
        TextureSource Source;
        friend bool operator==(const Texture&, const Texture&) = default;
    };
    // The defaults describe the empty prime draw: plain triangles without attributes, into an
    // RGBA8 target without depth. PrepareProgram and EndWarmUp use a default-made WarmDraw as it
    // stands.
    RenderState State;
    float Bias = 0.f, SlopeBias = 0.f;
    bool Backbuffer = false;
    int Color = static_cast<int>(TextureFormat::RGBA8);  // a TextureFormat, -1: none
    int Depth = -1;
    bool DepthRenderbuffer = false;
    GLenum Mode = GL_TRIANGLES;
    bool Indexed = false;
    bool Instanced = false;
    std::vector<Attribute> Attributes;
    // Every texture property the draw could read, the first sheet's where several hold one.
    std::vector<Texture> Textures;
    // Worked out once the program is linked: what each of its sampler units gets.
    std::vector<BoundTexture> Bindings;
    double Ms = 0.0;        // the wall time of its translating draw
    bool Recorded = false;  // a draw of the recorded picture
    bool Sampled = false;   // a sample draw: what play may draw later (neither: the empty prime draw)

    // Compares what was recorded, not Bindings, times or flags, which are filled in later or only
    // classify the draw. Textures compare in order, so Record sorts them by property id first.
    bool SameAs(const WarmDraw& o) const {
        return State == o.State && Bias == o.Bias && SlopeBias == o.SlopeBias && Backbuffer == o.Backbuffer &&
               Color == o.Color && Depth == o.Depth && DepthRenderbuffer == o.DepthRenderbuffer &&
               Mode == o.Mode && Indexed == o.Indexed && Instanced == o.Instanced &&
               Attributes == o.Attributes && Textures == o.Textures;
    }
    // Its translation key, once Bindings are known.
    DrawKeyParts Parts() const {
        DrawKeyParts p{State, Bias,    SlopeBias, Backbuffer, Color, Depth, DepthRenderbuffer,
                       Mode,  Indexed, Instanced};
        StateKey layout, textures;
        // Attributes must come in ascending location order, as SyncMesh adds them, and Bindings in
        // the program's uniform order, as BindTextures does. In any other order the key would
        // differ from the real draw's and the priming would go unnoticed.
        for (const Attribute& a : Attributes)
            layout.AddAttribute(a.Index, a.Dimension, a.Type, a.Normalized, a.Stride, a.Offset);
        for (const BoundTexture& b : Bindings)
            textures.AddTexture(b.Unit, b.Target, b.Format, b.PowerOfTwo, b.Sampler);
        p.Layout = layout.Value();
        p.Textures = textures.Value();
        return p;
    }
};

// One program to build, and the draws that make the driver translate it. The GL work (Start,
// Finish, Translate) touches nothing of the device, so it may run on any thread whose context
// shares the device's objects; Install, on the device's thread, takes the results.
struct GlDevice::WarmJob {
    // Keeps the name as text because the build may run on another thread; Install turns it into a
    // property id on the device's thread.
    struct RawUniform {
        std::string Name;
        GLint Location;
        GLenum Type;
        GLint Size;
        int Unit;
    };
    // Per context: the stand-in targets and buffers the translating draws use.
    struct Scratch {
        GLuint Vbo = 0, Ibo = 0;
        std::map<std::tuple<int, int, bool>, std::array<GLuint, 3>> Fbos;  // fbo, colour, depth
        // A context of its own starts with GL's defaults, and neither the front-face rule nor
        // constant attribute values are shared between contexts. On the device's context the
        // constructor has set them already.
        void Begin(bool ownContext) {
            if (ownContext) {
                glFrontFace(GL_CW);
                glVertexAttrib4f(AttributeLocation::Normal, 0.f, 1.f, 0.f, 0.f);
                glVertexAttrib4f(AttributeLocation::Tangent, 1.f, 0.f, 0.f, 1.f);
                glVertexAttrib4f(AttributeLocation::Color, 1.f, 1.f, 1.f, 1.f);
            }
            // Zeros: every vertex lands on the same point, so the draws cover no pixel.
            const std::vector<uint8_t> zeros(4096, 0);
            glGenBuffers(1, &Vbo);
            glBindBuffer(GL_ARRAY_BUFFER, Vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(),
                         GL_STATIC_DRAW);
            glGenBuffers(1, &Ibo);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        GLuint FramebufferFor(const WarmDraw& d) {
            const auto key = std::make_tuple(d.Color, d.Depth, d.DepthRenderbuffer);
            if (auto it = Fbos.find(key); it != Fbos.end()) return it->second[0];
            // The third entry holds either a renderbuffer or a texture name. The flag in the key
            // tells which, and End needs it to call the matching delete function.
            std::array<GLuint, 3> f{0, 0, 0};
            glGenFramebuffers(1, &f[0]);
            glBindFramebuffer(GL_FRAMEBUFFER, f[0]);
            const auto attachTexture = [](int format, GLenum attachment, GLuint& texture) {
                const GlFormat g = FormatOf(static_cast<TextureFormat>(format));
                glGenTextures(1, &texture);
                glBindTexture(GL_TEXTURE_2D, texture);
                glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(g.Internal), 1, 1, 0, g.Format, g.Type,
                             nullptr);
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
            };
            if (d.Color >= 0) attachTexture(d.Color, GL_COLOR_ATTACHMENT0, f[1]);
            if (d.Depth >= 0 && d.DepthRenderbuffer) {
                glGenRenderbuffers(1, &f[2]);
                glBindRenderbuffer(GL_RENDERBUFFER, f[2]);
                glRenderbufferStorage(GL_RENDERBUFFER, FormatOf(static_cast<TextureFormat>(d.Depth)).Internal,
                                      1, 1);
                glBindRenderbuffer(GL_RENDERBUFFER, 0);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f[2]);
            } else if (d.Depth >= 0) {
                attachTexture(d.Depth, GL_DEPTH_ATTACHMENT, f[2]);
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            const GLenum drawBuffer = d.Color >= 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
            glDrawBuffers(1, &drawBuffer);
            glReadBuffer(drawBuffer);
            Fbos[key] = f;
            return f[0];
        }
        // Has to run with the context that was current in Begin, because framebuffer objects are
        // not shared between contexts and their names mean nothing elsewhere.
        void End() {
            for (auto& [key, f] : Fbos) {
                glDeleteFramebuffers(1, &f[0]);
                glDeleteTextures(1, &f[1]);
                if (std::get<2>(key))
                    glDeleteRenderbuffers(1, &f[2]);
                else
                    glDeleteTextures(1, &f[2]);
            }
            Fbos.clear();
            glDeleteBuffers(1, &Vbo);
            glDeleteBuffers(1, &Ibo);
            Vbo = Ibo = 0;
        }
    };

    GlProgram* Program = nullptr;
    // Used by Install to put file names into compile errors. Jobs with Build false are never
    // installed and leave it null.
    const Shader* Source = nullptr;
    std::string Label;
    std::string Sources[2];
    // An empty CacheFile switches caching off: Start then does not look for a binary and Finish
    // does not store one.
    std::string CacheFile, Driver;
    std::filesystem::path CacheDir;
    bool Build = true;  // false: built before the warm-up, only to be drawn
    bool Started = false;
    bool Prime = false;  // asked for ahead: drawn once even when nothing recorded a draw
    std::vector<WarmDraw> Draws;

    // Results.
    GLuint Name = 0;
    GLuint Stages[2] = {0, 0};
    bool Cached = false;
    bool Failed = false;
    std::string StageLog[2], LinkLog;
    std::vector<std::string> Warnings;
    std::vector<RawUniform> Uniforms;
    double BuildMs = 0.0, TranslateMs = 0.0;

    // Loads the cached binary or issues the compile and link, asking the driver nothing, so a
    // driver that compiles in the background can take on the next program meanwhile.
    void Start() {
        if (Started) return;  // issued ahead (StartWarmUpBuilds)
        Started = true;
        const auto began = std::chrono::steady_clock::now();
        // A binary that is absent, damaged or refused leaves Name at 0, and the build from source
        // goes on as if there were no cache.
        if (!CacheFile.empty() && LoadBinary()) {
            Cached = true;
        } else {
            // The compile status is deliberately not read here, as asking would make the driver
            // finish this stage first. Finish finds out about errors, even though the link has
            // been issued by then.
            for (int s = 0; s < 2; ++s) {
                const char* text = Sources[s].c_str();
                Stages[s] = glCreateShader(s == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
                glShaderSource(Stages[s], 1, &text, nullptr);
                glCompileShader(Stages[s]);
            }
            Name = glCreateProgram();
            for (const GLuint s : Stages)
                glAttachShader(Name, s);
            // Locations take effect at the link, so they are bound before it. Fixed locations let
            // one vertex array serve every program instead of needing one per mesh and program.
            for (int a = 0; a < VertexAttributeCount; ++a)
                glBindAttribLocation(Name, static_cast<GLuint>(a), AttributeNames[a]);
            // A mat4 attribute takes four locations in a row from this one, one for each column.
            glBindAttribLocation(Name, AttributeLocation::InstanceMatrix, "a_InstanceMatrix");
#if !defined(__EMSCRIPTEN__)
            // Has to be set before the link for the driver to keep a binary that StoreBinary can
            // fetch.
            if (!CacheFile.empty()) glProgramParameteri(Name, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
            glLinkProgram(Name);
        }
        // Added, not assigned: Start and Finish may run far apart, and each contributes only the
        // time it spent itself.
        BuildMs += MsSince(began);
    }

    // Waits for the build, keeps the driver's logs of a failure, stores the binary and reads the
    // uniforms (samplers get a unit each, in order).
    void Finish() {
        const auto began = std::chrono::steady_clock::now();
        // A cached program had its link status checked in LoadBinary and has no stages to release,
        // so it goes straight to its uniforms.
        if (!Cached) {
            for (int s = 0; s < 2; ++s) {
                GLint ok = GL_FALSE;
                glGetShaderiv(Stages[s], GL_COMPILE_STATUS, &ok);
                if (!ok) {
                    StageLog[s] = ShaderLog(Stages[s]);
                    if (StageLog[s].empty()) StageLog[s] = "(no log)";
                    Failed = true;
                }
            }
            GLint ok = GL_FALSE;
            glGetProgramiv(Name, GL_LINK_STATUS, &ok);
            // A program with a broken stage cannot link either, so the link log is kept only when
            // both stages compiled.
            if (!ok && !Failed) {
                LinkLog = ProgramLog(Name);
                Failed = true;
            }
            // Once the link is done the stage objects are no longer needed. Detaching first lets
            // glDeleteShader free them right away instead of when the program goes.
            for (GLuint& s : Stages) {
                glDetachShader(Name, s);
                glDeleteShader(s);
                s = 0;
            }
            if (Failed) {
                glDeleteProgram(Name);
                // Zero tells Translate that there is nothing to draw with, and Install marks the
                // program as failed.
                Name = 0;
                BuildMs += MsSince(began);
                return;
            }
            if (!CacheFile.empty()) StoreBinary();
        }
        ReadUniforms();
        BuildMs += MsSince(began);
    }

    void ReadUniforms() {
        GLint count = 0, maxLen = 0;
        glGetProgramiv(Name, GL_ACTIVE_UNIFORMS, &count);
        glGetProgramiv(Name, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
        std::string name(static_cast<size_t>(maxLen) + 1, '\0');
        // glUniform1i acts on the program in use, so it has to be bound for the sampler units to
        // be stored in it.
        glUseProgram(Name);
        int unit = 0;
        for (GLint i = 0; i < count; ++i) {
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(Name, static_cast<GLuint>(i), maxLen, &len, &size, &type, name.data());
            std::string n(name.data(), static_cast<size_t>(len));
            // GL lists an array under its first element, such as _Weights[0]. The suffix is cut so
            // the name matches the property the sheets use, _Weights.
            if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
            const GLint location = glGetUniformLocation(Name, n.c_str());
            if (location < 0) continue;  // members of uniform blocks
            RawUniform u{std::move(n), location, type, size, -1};
            if (IsSampler(type)) {
                // Only samplers use up numbers: for a sampler, a float and another sampler the
                // units are 0, -1 and 1. The unit is stored in the program here, so draws bind
                // textures to it and never set it again.
                u.Unit = unit++;
                glUniform1i(location, u.Unit);
            }
            Uniforms.push_back(std::move(u));
        }
        glUseProgram(0);
    }

    // Draws once with every recorded state (or the empty prime draw) into 1x1 stand-ins.
    void Translate(Scratch& scratch) {
        for (size_t i = 0; i < Draws.size(); ++i)
            Translate(scratch, i);
    }

    // One recorded draw: the state it names, zeros for vertices, its textures on their units.
    void Translate(Scratch& scratch, size_t index) {
        // A failed build is skipped quietly; Install has reported it or will.
        if (Failed || !Name) return;
        const auto began = std::chrono::steady_clock::now();
        WarmDraw& d = Draws[index];
        glViewport(0, 0, 1, 1);
        glUseProgram(Name);
        // Framebuffer 0 is the default one of whichever context is current, so on a worker this is
        // the worker context's own surface.
        glBindFramebuffer(GL_FRAMEBUFFER, d.Backbuffer ? 0 : scratch.FramebufferFor(d));
        ApplyRenderState(d.State);
        ApplyDepthBias(d.Bias, d.SlopeBias);
        GLuint vao = 0;
        // Vertex arrays are not shared between contexts, and the recorded layout is that of a mesh
        // whose array may exist only on the device's context. A temporary one with the same layout
        // stands in.
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, scratch.Vbo);
        for (const WarmDraw::Attribute& a : d.Attributes) {
            glEnableVertexAttribArray(a.Index);
            glVertexAttribPointer(a.Index, a.Dimension, a.Type, a.Normalized, a.Stride,
                                  BufferOffset(a.Offset));
        }
        // The columns lie 16 bytes apart in a 64-byte matrix, at offsets 0, 16, 32 and 48, as in
        // Draw. They read the zero buffer that is still bound.
        if (d.Instanced)
            for (int c = 0; c < 4; ++c) {
                const auto loc = static_cast<GLuint>(AttributeLocation::InstanceMatrix + c);
                glEnableVertexAttribArray(loc);
                glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      BufferOffset(sizeof(glm::vec4) * c));
                glVertexAttribDivisor(loc, 1);
            }
        for (const BoundTexture& b : d.Bindings) {
            glActiveTexture(GL_TEXTURE0 + b.Unit);
            glBindTexture(b.Target, b.Tex);
            glBindSampler(b.Unit, b.Sampler);
        }
        if (d.Indexed) {
            static const uint16_t indices[3] = {0, 0, 0};
            // This binding goes into the temporary vertex array and disappears with it. The
            // contents are uploaded anew for each indexed draw.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratch.Ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
            if (d.Instanced)
                glDrawElementsInstanced(d.Mode, 3, GL_UNSIGNED_SHORT, nullptr, 1);
            else
                glDrawElements(d.Mode, 3, GL_UNSIGNED_SHORT, nullptr);
        } else if (d.Instanced) {
            glDrawArraysInstanced(d.Mode, 0, 3, 1);
        } else {
            glDrawArrays(d.Mode, 0, 3);
        }
        // The context lets go of the textures, which the device may delete.
        for (const BoundTexture& b : d.Bindings) {
            glActiveTexture(GL_TEXTURE0 + b.Unit);
            glBindTexture(b.Target, 0);
            glBindSampler(b.Unit, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        glUseProgram(0);
        // Wall time until the GL calls return, which includes a translation the driver makes
        // within the draw call.
        d.Ms = MsSince(began);
    }

    // File layout: magic, driver string length and bytes, binary format, binary length and bytes.
    bool LoadBinary() {
        std::ifstream in(CacheFile, std::ios::binary);
        if (!in) return false;  // not built before: nothing to say
        // A file that is there but unusable is passed over for a fresh build, which then replaces it.
        const auto passOver = [&](const char* why) {
            // Collected instead of logged, because this may run on a worker thread; Install writes
            // the warnings out on the device's thread.
            Warnings.push_back("GlDevice: program cache " + CacheFile + ": " + why +
                               "; building the program from source");
            return false;
        };
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        // Copies n bytes and moves on, or fails without moving when fewer are left. Since at never
        // passes the end, the subtraction cannot wrap below zero.
        auto take = [&](void* out, size_t n) {
            if (data.size() - at < n) return false;
            std::memcpy(out, data.data() + at, n);
            at += n;
            return true;
        };
        char magic[sizeof CacheMagic];
        uint32_t driverLength = 0, binaryLength = 0;
        GLenum format = 0;
        if (!take(magic, sizeof magic) || std::memcmp(magic, CacheMagic, sizeof magic) != 0)
            return passOver("not a program binary");
        // The length comes from the file, so it is checked against the bytes that remain before
        // anything is read with it.
        if (!take(&driverLength, sizeof driverLength) || driverLength > data.size() - at)
            return passOver("damaged");
        // Another driver (or version) made it: expected after an update, not worth a line.
        if (driverLength != Driver.size() || data.compare(at, driverLength, Driver) != 0) return false;
        at += driverLength;
        // The binary must fill the rest of the file exactly. With 100 bytes left and a stated
        // length of 120 the file was cut short; with 80 it has bytes too many.
        if (!take(&format, sizeof format) || !take(&binaryLength, sizeof binaryLength) ||
            data.size() - at != binaryLength)
            return passOver("damaged (cut short or padded)");
#if defined(__EMSCRIPTEN__)
        (void)format;
        return false;  // WebGL has no program binaries
#else
        Name = glCreateProgram();
        glProgramBinary(Name, format, data.data() + at, static_cast<GLsizei>(binaryLength));
        // The driver may turn down a binary even when its strings match, and the link status is
        // where it says so.
        GLint ok = GL_FALSE;
        glGetProgramiv(Name, GL_LINK_STATUS, &ok);
        if (ok) return true;
        // The driver changed under the same strings, or the file is damaged: build from source.
        glDeleteProgram(Name);
        // Reset so that Start creates a fresh program and nothing keeps using the deleted name.
        Name = 0;
        return passOver("the driver refused the binary");
#endif
    }

    void StoreBinary() {
#if !defined(__EMSCRIPTEN__)
        GLint length = 0;
        glGetProgramiv(Name, GL_PROGRAM_BINARY_LENGTH, &length);
        // Drivers that offer no binary for this program report 0. Each failure in this function
        // simply leaves no file, and the next run builds from source again.
        if (length <= 0) return;
        std::string binary(static_cast<size_t>(length), '\0');
        GLenum format = 0;
        GLsizei written = 0;
        glGetProgramBinary(Name, length, &written, &format, binary.data());
        if (written <= 0) return;
        std::error_code ec;
        std::filesystem::create_directories(CacheDir, ec);
        // Written aside and renamed, so a run stopped halfway never leaves a torn file to load.
        // The process and thread ids keep two builds of the same sources (two games or tests running
        // at once, or two warm-up threads) from sharing the partial file.
        const std::string partial = CacheFile + "." + std::to_string(::getpid()) + "." +
                                    std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) +
                                    ".part";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            if (!out) return;
            const auto driverLength = static_cast<uint32_t>(Driver.size());
            // Takes the size actually written, not the one announced, because LoadBinary demands
            // that the length match the bytes in the file.
            const auto binaryLength = static_cast<uint32_t>(written);
            out.write(CacheMagic, sizeof CacheMagic);
            out.write(reinterpret_cast<const char*>(&driverLength), sizeof driverLength);
            out.write(Driver.data(), static_cast<std::streamsize>(Driver.size()));
            out.write(reinterpret_cast<const char*>(&format), sizeof format);
            out.write(reinterpret_cast<const char*>(&binaryLength), sizeof binaryLength);
            out.write(binary.data(), written);
            if (!out) {
                out.close();
                std::filesystem::remove(partial, ec);
                return;
            }
        }
        // The partial file lies beside the final one, so the rename stays within one file system
        // and replaces an older binary in a single step.
        std::filesystem::rename(partial, CacheFile, ec);
        if (ec) std::filesystem::remove(partial, ec);
#endif
    }
};

GlDevice::GlProgram* GlDevice::Program(const DrawCall& call) {
    return Program(call.Shader, call.Pass, call.Variant, !call.Instances.empty());
}

std::string GlDevice::DriverString() {
    // Stored in each cache file and compared on loading, so a change of graphics driver or its
    // version makes the old binaries unused.
    return GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION);
}

std::unique_ptr<GlDevice::WarmJob> GlDevice::MakeJob(const Shader& shader, int pass, uint32_t variant,
                                                     bool instanced) {
    // Gathers on the device's thread all that the build needs, with the sources copied as text, so
    // Start and Finish need not touch the shader.
    auto job = std::make_unique<WarmJob>();
    job->Source = &shader;
    job->Label = shader.VariantLabel(pass, variant, instanced);
    job->Sources[0] = shader.StageSource(pass, variant, true, instanced);
    job->Sources[1] = shader.StageSource(pass, variant, false, instanced);
    GLint formats = 0;
    // With no cache directory, or a driver that offers no binary format, formats stays 0 and the
    // cache fields stay empty.
    if (!_programCache.empty()) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats > 0) {
        job->Driver = DriverString();
        char name[40];
        // Sixteen hex digits, the extension and the closing zero take 21 of the 40 characters. The
        // name hashes the vertex source and continues with the fragment source.
        std::snprintf(name, sizeof name, "%016llx.bin",
                      static_cast<unsigned long long>(Fnv1a(job->Sources[1], Fnv1a(job->Sources[0]))));
        job->CacheDir = _programCache;
        job->CacheFile = (_programCache / name).string();
    }
    return job;
}

// Takes a built job's results into its program, on the device's thread.
void GlDevice::Install(WarmJob& job) {
    // Logging, property ids and the device's program records are handled here so that the build
    // itself stays free of them.
    for (const std::string& w : job.Warnings)
        Log::Warning(w);
    job.Warnings.clear();
    GlProgram& p = *job.Program;
    if (job.Failed) {
        for (int s = 0; s < 2; ++s)
            if (!job.StageLog[s].empty())
                Log::Error("Shader compile error in ", job.Label, ", ", s == 0 ? "vertex" : "fragment",
                           " stage:\n", job.Source->LogWithFileNames(job.StageLog[s]));
        if (!job.LinkLog.empty()) Log::Error("Shader link error in ", job.Label, ":\n", job.LinkLog);
        // p.Program stays 0, and the lookup in Program answers null from now on.
        p.Failed = true;
        return;
    }
    p.Program = job.Name;
    if (job.Cached) ++_cachedProgramLoads;
    p.Uniforms.clear();
    for (const WarmJob::RawUniform& u : job.Uniforms)
        p.Uniforms.push_back({u.Location, u.Type, u.Size, Shader::PropertyToID(u.Name), u.Unit});
}

GlDevice::GlProgram* GlDevice::Program(ShaderHandle shaderHandle, int pass, uint32_t variant,
                                       bool instanced) {
    const Shader* shader = Shader::Get(shaderHandle);
    if (!shader) return nullptr;
    const ProgramKey key{shaderHandle.Id, pass, variant, instanced};
    // A failed program is found too and answered with null, so a broken shader is compiled and
    // reported once.
    if (auto it = _programs.find(key); it != _programs.end())
        return it->second->Failed ? nullptr : it->second.get();

    auto prog = std::make_unique<GlProgram>();
    GlProgram& p = *prog;
    // The map owns the program through a pointer, so p stays valid when other programs are added.
    // Jobs rely on that until the warm-up ends.
    _programs[key] = std::move(prog);
    std::unique_ptr<WarmJob> job = MakeJob(*shader, pass, variant, instanced);
    job->Program = &p;
    // During the warm-up the returned program has no GL name or uniforms yet. Draw therefore only
    // records with it.
    if (_warmingUp) {
        // Built with the others at the end of the warm-up.
        p.Job = job.get();
        _warmJobs.push_back(std::move(job));
        return &p;
    }
    job->Start();
    job->Finish();
    Install(*job);
    return p.Failed ? nullptr : &p;
}

bool GlDevice::PrepareProgram(ShaderHandle shader, int pass, uint32_t variant) {
    // Makes sure a variant is built and has been drawn with once, before a real draw needs it.
    // False means the shader or pass does not exist or the build failed; during the warm-up, true
    // only says it is queued.
    const Shader* s = Shader::Get(shader);
    if (!s || pass < 0 || pass >= s->PassCount()) return false;
    GlProgram* p = Program(shader, pass, variant, false);
    if (!p) return false;
    if (_warmingUp) {
        // The program existed before the warm-up but was never drawn with. A job with Build false
        // carries it to the translation step without compiling it again.
        if (!p->Job && !p->Drawn) {
            auto job = std::make_unique<WarmJob>();
            job->Program = p;
            job->Label = s->VariantLabel(pass, variant, false);
            job->Build = false;
            job->Name = p->Program;
            p->Job = job.get();
            _warmJobs.push_back(std::move(job));
        }
        if (p->Job) p->Job->Prime = true;
        return true;
    }
    if (!p->Drawn) {
        WarmJob job;
        job.Program = p;
        job.Name = p->Program;
        job.Prime = true;
        // The draw names no textures, so each sampler gets its fallback. This must come before
        // Translate, which binds only what stands in Bindings.
        ResolveBindings(*p, job.Draws.emplace_back());
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        WarmJob::Scratch scratch;
        scratch.Begin(false);
        job.Translate(scratch);
        scratch.End();
        // The translating draw changed the framebuffer, viewport and depth bias, which callers set
        // once and expect to last. Blend, depth and cull state need no restoring, as Draw applies
        // them each time.
        glBindFramebuffer(GL_FRAMEBUFFER, _currentFbo);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        ApplyDepthBias(_bias, _slopeBias);
        p->Drawn = true;
        // The state counts as primed but not yet drawn, so the first real draw in it is still
        // timed.
        p->States.push_back({job.Draws[0].Parts().Key(), false});
    }
    return true;
}

// What each sampler of the program gets for the draw, as Draw would bind it.
void GlDevice::ResolveBindings(const GlProgram& p, WarmDraw& d) {
    // Works in the order of p.Uniforms, like BindTextures, so both reach the same texture key. It
    // may upload the fallback texture and create samplers, which keeps it on the device's thread.
    d.Bindings.clear();
    for (const GlProgram::Uniform& u : p.Uniforms) {
        if (u.Unit < 0) continue;
        // Stays at its default with Tex 0 when the draw had no texture under this id, which makes
        // ChooseTexture pick the fallback.
        TextureSource source;
        for (const WarmDraw::Texture& t : d.Textures)
            if (t.PropertyId == u.PropertyId) source = t.Source;
        BoundTexture b = ChooseTexture(u.Type, source);
        b.Unit = static_cast<GLuint>(u.Unit);
        d.Bindings.push_back(b);
    }
}

void GlDevice::NoteUnprimed(const DrawCall& call, std::string state) {
    ++_unprimedDraws;
    const Shader* s = Shader::Get(call.Shader);
    _unprimedStates.push_back((s ? s->VariantLabel(call.Pass, call.Variant, !call.Instances.empty()) : "?") +
                              ": " + std::move(state));
}

void GlDevice::BeginWarmUp() {
    // From here until EndWarmUp, Draw records and renders nothing, and Program queues new builds
    // instead of waiting for them.
    _warmingUp = true;
}

// The draw as the warm-up keeps it: the program's job gets its state, once per distinct state. A
// sample draw takes, instead of the target bound now, each target the recorded draws of its pass's
// LightMode drew into, and is dropped when none did.
void GlDevice::Record(GlProgram& p, const DrawCall& call) {
    const Shader* shader = Shader::Get(call.Shader);
    const int lightMode = shader ? Shader::PropertyToID(shader->Pass(call.Pass).Tag("LightMode")) : -1;
    const WarmTarget current = CurrentTarget();
    const std::vector<WarmTarget>* targets = nullptr;
    if (_sampling) {
        auto it = _lightModeTargets.find(lightMode);
        // No recorded draw had this LightMode, so there is no target to pair the sample with.
        if (it == _lightModeTargets.end()) return;
        targets = &it->second;
    } else {
        NoteLightModeTarget(lightMode);
    }
    // The program was built before the warm-up, so it has no job yet. One with Build false takes
    // the recorded states.
    if (!p.Job) {
        auto job = std::make_unique<WarmJob>();
        job->Program = &p;
        if (const Shader* s = Shader::Get(call.Shader))
            job->Label = s->VariantLabel(call.Pass, call.Variant, !call.Instances.empty());
        job->Build = false;
        job->Name = p.Program;
        p.Job = job.get();
        _warmJobs.push_back(std::move(job));
    }
    WarmDraw d;
    d.Recorded = !_sampling;
    d.Sampled = _sampling;
    d.State = call.State;
    d.Instanced = !call.Instances.empty();
    if (call.Mesh) {
        const Mesh* m = Mesh::Get(call.Mesh);
        if (!m || call.SubMesh < 0 || call.SubMesh >= m->SubMeshCount()) return;
        d.Mode = TopologyOf(m->GetSubMesh(call.SubMesh).Topology);
        d.Indexed = true;
        // Ascending order, the same as in SyncMesh, which the layout key depends on.
        for (int a = 0; a < VertexAttributeCount; ++a) {
            const Mesh::AttributeSlot& slot = m->Attribute(static_cast<VertexAttribute>(a));
            if (!slot.Present) continue;
            GLenum type;
            GLboolean normalized;
            VertexFormatOf(slot.Desc.Format, type, normalized);
            d.Attributes.push_back({static_cast<GLuint>(a), slot.Desc.Dimension, type, normalized,
                                    m->StreamStride(slot.Desc.Stream), static_cast<GLuint>(slot.Offset)});
        }
    } else if (call.ProceduralVertexCount <= 0) {
        return;
    }
    // The same precedence as FindValue: per-draw values, then the material, then globals. All
    // texture properties are kept because an unbuilt program cannot yet say which ones it samples.
    for (const PropertySheet* sheet : {call.BlockProps, call.MaterialProps, call.Globals}) {
        if (!sheet) continue;
        for (const auto& [id, value] : sheet->Values()) {
            const auto* binding = std::get_if<TextureBinding>(&value);
            if (!binding) continue;
            const bool seen =
                std::any_of(d.Textures.begin(), d.Textures.end(),
                            [id = id](const WarmDraw::Texture& t) { return t.PropertyId == id; });
            // Resolved now and not at the end, because whether a texture is also the bound target
            // depends on the target set at this moment.
            if (!seen) d.Textures.push_back({id, ResolveTexture(binding)});
        }
    }
    std::sort(
        d.Textures.begin(), d.Textures.end(),
        [](const WarmDraw::Texture& a, const WarmDraw::Texture& b) { return a.PropertyId < b.PropertyId; });
    // Takes the draw by value, so a sample can be added again for each target. With two targets on
    // record, one sample draw yields up to two states.
    const auto add = [&p](WarmDraw draw, const WarmTarget& t) {
        draw.Backbuffer = t.Backbuffer;
        draw.Color = t.Color;
        draw.Depth = t.Depth;
        draw.DepthRenderbuffer = t.DepthRenderbuffer;
        draw.Bias = t.Bias;
        draw.SlopeBias = t.SlopeBias;
        for (const WarmDraw& other : p.Job->Draws)
            if (other.SameAs(draw)) return;
        p.Job->Draws.push_back(std::move(draw));
    };
    if (!targets) {
        add(std::move(d), current);
        return;
    }
    for (const WarmTarget& t : *targets)
        add(d, t);
}

GlDevice::WarmTarget GlDevice::CurrentTarget() const {
    // What a draw's key takes from the bound target, in the order of WarmTarget's members. The
    // bias belongs to it because a pass sets it along with its target.
    return {_currentFbo == 0, _colorFormat, _depthFormat, _depthRenderbuffer, _bias, _slopeBias};
}

// Keeps each distinct target once per LightMode, so a thousand draws into the same target leave a
// single entry.
void GlDevice::NoteLightModeTarget(int lightMode) {
    const WarmTarget current = CurrentTarget();
    std::vector<WarmTarget>& seen = _lightModeTargets[lightMode];
    if (std::find(seen.begin(), seen.end(), current) == seen.end()) seen.push_back(current);
}

void GlDevice::WillDrawLightModes(std::span<const int> lightModes) {
    // Lets a pass announce the LightModes it draws even when nothing was visible to record, so
    // later samples of those modes find a target.
    if (!_warmingUp || _sampling) return;
    for (const int id : lightModes)
        if (id >= 0) NoteLightModeTarget(id);
}

void GlDevice::BeginSampleDraws() {
    // Has no effect outside the warm-up, where draws must keep rendering.
    _sampling = _warmingUp;
}

void GlDevice::EndSampleDraws() {
    _sampling = false;
}

int GlDevice::EndWarmUp(const std::vector<std::unique_ptr<SharedGlContext>>& contexts) {
    _warmingUp = false;
    _warmedUp = true;
    _sampling = false;
    _lightModeTargets.clear();
    // The draws since BeginWarmUp were recorded, not made: nothing drawn then is in any target.
    ForgetContents();
    // The jobs move to a local list that ends with this function. The clear afterwards makes the
    // member certainly empty, which a moved-from vector does not promise.
    std::vector<std::unique_ptr<WarmJob>> jobs = std::move(_warmJobs);
    _warmJobs.clear();
    const auto length = [](const WarmJob* j) { return j->Sources[0].size() + j->Sources[1].size(); };

    // Runs work(i) for every i below count on one thread per context and on this one (on the
    // device's context), each taking the next i; this thread takes none from `ownLimit` on while
    // other threads run, and whatever a context that could not be made current left.
    const auto spread = [&](size_t count, size_t ownLimit,
                            const std::function<void(size_t, WarmJob::Scratch&)>& work) {
        // A plain fetch_add would use up an index even when it lies beyond the caller's limit.
        // Advancing only below the limit leaves it for the others: with ownLimit 3 of 10, this
        // thread stops at 3 and index 3 is still free.
        std::atomic<size_t> next{0};
        const auto take = [&](size_t limit) {
            size_t i = next.load();
            while (i < limit && !next.compare_exchange_weak(i, i + 1)) {
            }
            // count stands for nothing left, and the loops stop on it.
            return i < limit ? i : count;
        };
        std::vector<std::thread> threads;
        threads.reserve(contexts.size());
        for (const auto& context : contexts)
            threads.emplace_back([&, c = context.get()] {
                if (!c->MakeCurrent()) return;
                WarmJob::Scratch s;
                s.Begin(true);
                for (size_t i; (i = take(count)) < count;)
                    work(i, s);
                s.End();
                // Waits until this context's work is complete, so the programs it built are ready
                // when the device's context uses them after the join.
                glFinish();
                c->Release();
            });
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        WarmJob::Scratch s;
        s.Begin(false);
        for (size_t i; (i = take(threads.empty() ? count : std::min(ownLimit, count))) < count;)
            work(i, s);
        for (std::thread& t : threads)
            t.join();
        // Picks up what is still unclaimed once all threads have ended, for example everything
        // from ownLimit on when no context could be made current.
        for (size_t i; (i = take(count)) < count;)
            work(i, s);
        s.End();
        // Puts back the framebuffer, viewport and bias that the scratch draws replaced on the
        // device's context.
        glBindFramebuffer(GL_FRAMEBUFFER, _currentFbo);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        ApplyDepthBias(_bias, _slopeBias);
    };

    // Builds, the longest sources first. Without other threads every compile is issued before any
    // status is read, so a driver (or browser) that compiles in the background runs them together.
    std::vector<WarmJob*> builds;
    for (auto& j : jobs)
        if (j->Build) builds.push_back(j.get());
    // Starting with the longest keeps a big program from being begun last and holding up the end
    // while the other threads are idle.
    std::stable_sort(builds.begin(), builds.end(),
                     [&](const WarmJob* a, const WarmJob* b) { return length(a) > length(b); });
    if (contexts.empty()) {
        for (WarmJob* j : builds)
            j->Start();
        for (WarmJob* j : builds)
            j->Finish();
    } else {
        spread(builds.size(), builds.size(), [&](size_t i, WarmJob::Scratch&) {
            builds[i]->Start();
            builds[i]->Finish();
        });
    }
    int built = 0;
    // Runs after the join, so results are taken over on the device's thread and with no job still
    // being worked on.
    for (WarmJob* j : builds) {
        Install(*j);
        built += j->Program->Failed ? 0 : 1;
    }

    // What each sampler of each recorded draw gets, as Draw would bind it; then one translating
    // draw per state, recorded ones first (the first picture waits for them), the programs with
    // more states and the longer sources first among them.
    for (auto& j : jobs) {
        if (j->Program->Failed) continue;
        // Set for all jobs alike, so those with Build false and those just installed draw with the
        // same name the device uses.
        j->Name = j->Program->Program;
        // A program asked for through PrepareProgram but never recorded gets one default draw;
        // without it the first real draw would pay for the translation.
        if (j->Draws.empty() && j->Prime) j->Draws.emplace_back();
        for (WarmDraw& d : j->Draws)
            ResolveBindings(*j->Program, d);
    }
    // A program's draws stay on one thread: each context makes its own driver state for a program
    // it draws with, so spreading one program's states over several threads repeats that work.
    std::vector<WarmJob*> translations;
    for (auto& j : jobs)
        if (!j->Program->Failed && !j->Draws.empty()) translations.push_back(j.get());
    std::stable_sort(translations.begin(), translations.end(), [&](const WarmJob* a, const WarmJob* b) {
        // Sorting the recorded jobs to the front is what lets the count below serve as a limit:
        // with 4 recorded jobs among 10, indices 0 to 3 are the ones this thread may take.
        const bool recordedA = a->Draws[0].Recorded, recordedB = b->Draws[0].Recorded;
        if (recordedA != recordedB) return recordedA;
        if (a->Draws.size() != b->Draws.size()) return a->Draws.size() > b->Draws.size();
        return length(a) > length(b);
    });
    // This thread's context keeps what the driver makes for the draws it translates: only the
    // recorded ones, which the first picture uses; sample and empty prime draws go to the other
    // contexts, whose driver state goes with them (the first real draw loads the driver's cached
    // translation).
    const size_t recorded = static_cast<size_t>(std::count_if(
        translations.begin(), translations.end(), [](const WarmJob* j) { return j->Draws[0].Recorded; }));
    spread(translations.size(), recorded,
           [&](size_t i, WarmJob::Scratch& s) { translations[i]->Translate(s); });

    for (auto& j : jobs) {
        // The jobs are destroyed when this function returns, so no program may keep pointing at
        // one.
        j->Program->Job = nullptr;
        if (j->Program->Failed) continue;
        j->Program->Drawn = true;
        int recorded = 0;
        for (const WarmDraw& d : j->Draws) {
            j->TranslateMs += d.Ms;
            recorded += d.Recorded || d.Sampled ? 1 : 0;
            // The key can be computed only now that Bindings are known. It is marked as not drawn,
            // so the first real draw in this state is timed and reported as primed.
            j->Program->States.push_back({d.Parts().Key(), false});
        }
        if (j->Build || !j->Draws.empty())
            _buildTimes.push_back({j->Label, j->BuildMs, j->TranslateMs, recorded, j->Cached});
    }
    // Counts the programs whose build succeeded, those loaded from the cache included.
    return built;
}

void GlDevice::ApplyState(const RenderState& s) {
    ApplyRenderState(s);
}

bool GlDevice::OffersParallelCompile() {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, "GL_KHR_parallel_shader_compile") == 0) return true;
    }
    return false;
}

int GlDevice::StartWarmUpBuilds() {
    // Issues the queued compiles early so a driver can work on them while recording goes on. Start
    // remembers that it ran, so EndWarmUp will not issue them twice.
    int started = 0;
    for (const auto& job : _warmJobs)
        if (job->Build && !job->Started) {
            job->Start();
            ++started;
        }
    return started;
}

int GlDevice::WarmUpBuildsPending() const {
    // KHR_parallel_shader_compile's query: true once the link is done (with or without success).
    constexpr GLenum CompletionStatus = 0x91B1;
    int pending = 0;
    for (const auto& job : _warmJobs) {
        // Jobs not yet started are left out, and a cached program was complete as soon as it
        // loaded.
        if (!job->Started || job->Cached || job->Name == 0) continue;
        // Begins as true, so a driver that does not know the query and leaves the value alone
        // counts as done and a caller waiting for zero is not held up.
        GLint done = GL_TRUE;
        glGetProgramiv(job->Name, CompletionStatus, &done);
        pending += done ? 0 : 1;
    }
    return pending;
}

namespace {

const PropertyValue* FindValue(int id, const DrawCall& call) {
    // Per-draw values override the material's, and those override the globals. The result points
    // into the sheet, so it must not outlast a change to it.
    const PropertySheet* sheets[3] = {call.BlockProps, call.MaterialProps, call.Globals};
    for (const PropertySheet* s : sheets)
        if (s)
            if (const PropertyValue* v = s->Find(id)) return v;
    return nullptr;
}

}  // namespace

void GlDevice::UploadUniforms(GlProgram& p, const DrawCall& call) {
    // The program must be in use already, because the glUniform calls act on the current one. The
    // two object matrices come from the draw call and cannot be overridden by a sheet.
    const int objectToWorld = BuiltinShaderIds::ObjectToWorld();
    const int worldToObject = BuiltinShaderIds::WorldToObject();
    static const float zeros[16 * 4] = {};
    for (const GlProgram::Uniform& u : p.Uniforms) {
        // Samplers carry a texture unit, fixed when the program was built, and are served by
        // BindTextures.
        if (u.Unit >= 0) continue;
        if (u.PropertyId == objectToWorld) {
            glUniformMatrix4fv(u.Location, 1, GL_FALSE, glm::value_ptr(call.ObjectToWorld));
            continue;
        }
        if (u.PropertyId == worldToObject) {
            // The inverse is worked out only for programs that ask for it, since it costs
            // something for each draw.
            const glm::mat4 inv = glm::inverse(call.ObjectToWorld);
            glUniformMatrix4fv(u.Location, 1, GL_FALSE, glm::value_ptr(inv));
            continue;
        }
        const PropertyValue* v = FindValue(u.PropertyId, call);
        // A value missing from this draw must not keep the previous draw's value.
        const float* f = zeros;
        int available = 1;
        glm::mat4 identity(1.f);
        if (v) {
            if (auto* x = std::get_if<float>(v))
                f = x;
            else if (auto* x = std::get_if<glm::vec4>(v))
                f = glm::value_ptr(*x);
            else if (auto* x = std::get_if<glm::mat4>(v))
                f = glm::value_ptr(*x);
            else if (auto* x = std::get_if<std::vector<float>>(v)) {
                f = x->data();
                available = static_cast<int>(x->size());
            } else if (auto* x = std::get_if<std::vector<glm::vec4>>(v)) {
                f = glm::value_ptr((*x)[0]);
                available = static_cast<int>(x->size());
            } else if (auto* x = std::get_if<std::vector<glm::mat4>>(v)) {
                f = glm::value_ptr((*x)[0]);
                available = static_cast<int>(x->size());
            }
            if (available == 0) f = zeros, available = 1;
        } else if (u.Type == GL_FLOAT_MAT4) {
            // A missing matrix becomes the identity, because a zero matrix would collapse
            // everything it transforms onto one point.
            f = glm::value_ptr(identity);
        }
        // Keeps the count within both arrays: a shader array of 8 given 3 values sends 3, and one
        // of 4 given 10 sends 4. It applies only where the value is an array; otherwise one
        // element is sent.
        const int n = std::min<int>(u.Size, std::max(available, 1));
        switch (u.Type) {
            case GL_FLOAT:
                glUniform1fv(u.Location, v && std::holds_alternative<std::vector<float>>(*v) ? n : 1, f);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.Location, f[0], f[1]);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.Location, f[0], f[1], f[2]);
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(u.Location, v && std::holds_alternative<std::vector<glm::vec4>>(*v) ? n : 1, f);
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(
                    u.Location, v && std::holds_alternative<std::vector<glm::mat4>>(*v) ? n : 1, GL_FALSE, f);
                break;
            case GL_INT:
            case GL_BOOL:
                // Property values are floats, so whole numbers and switches are cut towards zero:
                // 2.9 arrives as 2.
                glUniform1i(u.Location, static_cast<int>(f[0]));
                break;
            default:
                break;
        }
    }
}

GlDevice::TextureSource GlDevice::ResolveTexture(const TextureBinding* binding) {
    TextureSource s;
    // A render target takes precedence when the binding names both. A target that is gone leaves
    // Tex at 0 and does not fall through to the texture.
    if (binding && binding->Target) {
        if (GlTarget* t = SyncTarget(binding->Target)) {
            s.Tex = t->Tex;
            // Mips stays false for targets, which are allocated with a single level.
            s.Sampler = {t->Desc.Filter, t->Desc.Wrap};
            s.Depth = IsDepthFormat(t->Format);
            s.Format = static_cast<int>(t->Format);
            s.PowerOfTwo = IsPowerOfTwo(t->Desc.Width) && IsPowerOfTwo(t->Desc.Height);
        }
    } else if (binding && binding->Texture) {
        if (GlTexture* t = SyncTexture(binding->Texture)) {
            s.Tex = t->Tex;
            s.Target = t->Target;
            s.Sampler = t->Sampler;
            s.Mips = t->Mipmaps;
            s.Format = t->Format;
            s.PowerOfTwo = t->PowerOfTwo;
        }
    }
    // Sampling a texture that is being drawn into is undefined; such reads see the fallback.
    if (s.Tex && (s.Tex == _boundColorTex || s.Tex == _boundDepthTex)) s.Tex = 0;
    return s;
}

GlDevice::BoundTexture GlDevice::ChooseTexture(unsigned uniformType, TextureSource s) {
    const bool shadow = uniformType == GL_SAMPLER_2D_SHADOW;
    const bool cube = uniformType == GL_SAMPLER_CUBE;
    // Plain samplers may read depth; shadow samplers need a depth texture to compare against.
    if (s.Tex && (cube != (s.Target == GL_TEXTURE_CUBE_MAP) || (shadow && !s.Depth))) s.Tex = 0;
    if (!s.Tex) {
        s.Mips = false;
        s.PowerOfTwo = true;
        if (shadow) {
            s.Tex = _depthOne;
            s.Target = GL_TEXTURE_2D;
            s.Depth = true;
            s.Format = static_cast<int>(TextureFormat::Depth32F);
        } else if (cube) {
            s.Tex = _greyCube;
            s.Target = GL_TEXTURE_CUBE_MAP;
            s.Format = static_cast<int>(TextureFormat::RGBA8);
        } else if (GlTexture* t = SyncTexture(Texture::Missing())) {
            s.Tex = t->Tex;
            s.Target = GL_TEXTURE_2D;
            s.Sampler = t->Sampler;
            s.Depth = false;
            s.Format = t->Format;
            s.PowerOfTwo = t->PowerOfTwo;
        }
    }
    // Depth textures read through a plain sampler must use nearest filtering in GLES 3.0;
    // shadow samplers compare and may filter (hardware PCF).
    FilterMode filter = s.Sampler.Filter;
    // With linear filtering GLES 3.0 treats such a texture as incomplete and the shader would read
    // black.
    if (s.Depth && !shadow) filter = FilterMode::Point;
    BoundTexture b;
    b.Target = s.Target;
    b.Tex = s.Tex;
    b.Sampler = SamplerFor(filter, s.Sampler.Wrap, shadow, s.Mips);
    b.Format = s.Format;
    b.PowerOfTwo = s.PowerOfTwo;
    return b;
}

GLuint GlDevice::SamplerFor(FilterMode filter, WrapMode wrap, bool shadow, bool mips) {
    // Each setting has bits of its own: trilinear (2), clamp (1) and mipmaps give 2 + 16 + 512 =
    // 530. The small set of combinations bounds how many sampler objects exist.
    const uint32_t key = static_cast<uint32_t>(filter) | (static_cast<uint32_t>(wrap) << 4) |
                         (shadow ? 1u << 8 : 0u) | (mips ? 1u << 9 : 0u);
    // The lookup inserts 0 for a new key, and 0 is never a valid sampler name, so it doubles as
    // the mark for not yet created.
    GLuint& s = _samplers[key];
    if (!s) {
        glGenSamplers(1, &s);
        const GLint mag = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        // Without mip levels the minifying filter equals the magnifying one, so trilinear then
        // acts like bilinear.
        GLint min = mag;
        if (mips)
            min = filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                  : filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                   : GL_LINEAR_MIPMAP_LINEAR;
        const GLint glWrap = wrap == WrapMode::Repeat   ? GL_REPEAT
                             : wrap == WrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                        : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, glWrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, glWrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_R, glWrap);
        // Comparison lives in the sampler object, so the same depth texture can be compared by one
        // sampler and read as plain numbers by another.
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, shadow ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return s;
}

uint64_t GlDevice::BindTextures(GlProgram& p, const DrawCall& call) {
    StateKey key;
    for (const GlProgram::Uniform& u : p.Uniforms) {
        if (u.Unit < 0) continue;
        // Syncing a texture or target binds it on the active unit: make that this sampler's, so
        // it cannot replace what an earlier sampler of the draw was given.
        glActiveTexture(GL_TEXTURE0 + u.Unit);
        // A property that is missing or is not a texture yields null, which ends in the fallback
        // for the sampler's type.
        const PropertyValue* v = FindValue(u.PropertyId, call);
        const BoundTexture b =
            ChooseTexture(u.Type, ResolveTexture(v ? std::get_if<TextureBinding>(v) : nullptr));
        glActiveTexture(GL_TEXTURE0 + u.Unit);
        glBindTexture(b.Target, b.Tex);
        glBindSampler(static_cast<GLuint>(u.Unit), b.Sampler);
        key.AddTexture(static_cast<GLuint>(u.Unit), b.Target, b.Format, b.PowerOfTwo, b.Sampler);
    }
    return key.Value();
}

void GlDevice::Draw(const DrawCall& call) {
    // A sample draw builds no program of its own: it only tells how one the warm-up builds is drawn.
    if (_sampling && !_programs.contains({call.Shader.Id, call.Pass, call.Variant, !call.Instances.empty()}))
        return;
    GlProgram* p = Program(call);
    // The shader is gone or did not compile; the draw is dropped, and the error was logged when
    // the build failed.
    if (!p) return;
    if (_warmingUp) {
        Record(*p, call);
        return;
    }
    ++_drawsMade;
    GlMesh* mesh = nullptr;
    const Mesh* m = nullptr;
    if (call.Mesh) {
        m = Mesh::Get(call.Mesh);
        if (!m || call.SubMesh < 0 || call.SubMesh >= m->SubMeshCount()) return;
        // Comes after the recording branch, so warm-up draws upload no mesh data.
        mesh = SyncMesh(call.Mesh);
        if (!mesh) return;
    } else if (call.ProceduralVertexCount <= 0) {
        return;
    }
    // Has to precede UploadUniforms, which writes into the program in use.
    glUseProgram(p->Program);
    UploadUniforms(*p, call);
    // The key covers what was really bound, fallbacks included, so it agrees with the one
    // ResolveBindings leads to.
    const uint64_t textures = BindTextures(*p, call);
    ApplyState(call.State);
    DrawKeyParts parts{
        call.State,         _bias,        _slopeBias,      _currentFbo == 0,       _colorFormat, _depthFormat,
        _depthRenderbuffer, GL_TRIANGLES, mesh != nullptr, !call.Instances.empty()};
    parts.Layout = mesh ? mesh->Layout : StateKey().Value();
    parts.Textures = textures;
    if (mesh) parts.Mode = TopologyOf(m->GetSubMesh(call.SubMesh).Topology);
    // The first draw in each state is timed: a translation the driver makes then shows in it.
    const uint64_t key = parts.Key();
    auto known = std::find_if(p->States.begin(), p->States.end(),
                              [key](const GlProgram::KnownState& k) { return k.Key == key; });
    // True for a state never seen and for one only primed so far. Both flags are read before
    // push_back below, which can move the list and invalidate the iterator.
    const bool first = known == p->States.end() || !known->Drawn;
    const bool primed = known != p->States.end();
    if (primed) {
        known->Drawn = true;
    } else {
        p->States.push_back({key, true});
        NoteUnprimed(call, parts.Describe());
    }
    // The clock is read only for a first draw, to spare the common case the cost.
    const auto began = first ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};

    const GLuint vao = mesh ? mesh->Vao : _emptyVao;
    glBindVertexArray(vao);
    const GLsizei instances = static_cast<GLsizei>(call.Instances.size());
    if (instances > 0) {
        // One buffer serves all instanced draws and is filled anew for each. glBufferData gives it
        // new storage, so the driver need not wait for an earlier draw that still reads the old
        // contents.
        glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(call.Instances.size_bytes()),
                     call.Instances.data(), GL_STREAM_DRAW);
        for (int c = 0; c < 4; ++c) {
            const GLuint loc = static_cast<GLuint>(AttributeLocation::InstanceMatrix + c);
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  BufferOffset(sizeof(glm::vec4) * c));
            // Makes the matrix advance once per instance instead of once per vertex.
            glVertexAttribDivisor(loc, 1);
        }
    }
    if (mesh) {
        const SubMeshDescriptor& sub = m->GetSubMesh(call.SubMesh);
        if (sub.BaseVertex != 0 && !_warnedBaseVertex) {
            Log::Warning("GlDevice: mesh '", m->Name(), "' uses a base vertex, which GLES 3.0 cannot draw");
            _warnedBaseVertex = true;
        }
        // The offset into the index buffer is in bytes: IndexStart 300 means 600, as indices are
        // 16-bit.
        const void* offset = BufferOffset(static_cast<uintptr_t>(sub.IndexStart) * sizeof(uint16_t));
        if (instances > 0)
            glDrawElementsInstanced(TopologyOf(sub.Topology), sub.IndexCount, GL_UNSIGNED_SHORT, offset,
                                    instances);
        else
            glDrawElements(TopologyOf(sub.Topology), sub.IndexCount, GL_UNSIGNED_SHORT, offset);
    } else {
        if (instances > 0)
            glDrawArraysInstanced(GL_TRIANGLES, 0, call.ProceduralVertexCount, instances);
        else
            glDrawArrays(GL_TRIANGLES, 0, call.ProceduralVertexCount);
    }
    if (first) {
        const Shader* s = Shader::Get(call.Shader);
        _firstDraws.push_back({s ? s->VariantLabel(call.Pass, call.Variant, instances > 0) : "?",
                               MsSince(began), primed, _warmedUp});
    }
    // The columns were enabled in the mesh's own vertex array, which remembers them. Left on, the
    // next draw of this mesh without instances would still have the arrays enabled on the shared
    // instance buffer.
    if (instances > 0) {
        for (int c = 0; c < 4; ++c) {
            const GLuint loc = static_cast<GLuint>(AttributeLocation::InstanceMatrix + c);
            glVertexAttribDivisor(loc, 0);
            glDisableVertexAttribArray(loc);
        }
    }
    // Keeps later index buffer bindings from landing in this vertex array.
    glBindVertexArray(0);
}

}  // namespace Engine::Gfx
