/*
 * Turns shader text into pooled shaders reached by handle and assembles the GLSL of a keyword
 * variant on request. Load reads a file and hands it to FromSource, which parses it and adds the
 * result to the pool. VariantKey packs the enabled keywords of a pass into one number, and
 * VariantKeywords unpacks it for StageSource and VariantLabel, so packing and unpacking must walk
 * the keyword sets in the same order. Global values, global keywords and the name table are
 * process-wide statics.
 */
#include "engine/gfx/Shader.h"

#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/assets/FileRead.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/gfx/Device.h"
#include "engine/gfx/HandlePool.h"

namespace Engine::Gfx {
namespace {

struct Registry {
    HandlePool<Shader, ShaderHandle> Pool;
    // Filled by Load alone; a shader made straight from source is in the pool but has no path
    // here.
    std::unordered_map<std::string, ShaderHandle> ByPath;
};

Registry& Shaders() {
    static Registry r;
    return r;
}

// Looks names up by string_view, so asking for a known name allocates nothing.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct PropertyNames {
    std::mutex Mutex;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> Ids;
    // A deque, because appending leaves references to existing names valid and IDToName hands such
    // references out after unlocking.
    std::deque<std::string> Names;
};

PropertyNames& Names() {
    static PropertyNames n;
    return n;
}

struct GlobalState {
    PropertySheet Values;
    KeywordSet Keywords;
};

void ResetGlobals();

GlobalState& Global() {
    static GlobalState g;
    static bool registered = (StaticResets::Register(&ResetGlobals), true);
    (void)registered;
    return g;
}

// Property names are not cleared, so ids that callers have cached keep their meaning after a
// reset.
void ResetGlobals() {
    Global().Values.Clear();
    Global().Keywords.Clear();
}

const char* CommonPreamble =
    "precision highp float;\n"
    "precision highp int;\n"
    "precision mediump sampler2DShadow;\n"
    "uniform mat4 _ObjectToWorld;\n"
    "uniform mat4 _WorldToObject;\n"
    "uniform mat4 _MatrixV;\n"
    "uniform mat4 _MatrixP;\n"
    "uniform mat4 _MatrixVP;\n"
    "uniform mat4 _MatrixInvVP;\n"
    "uniform vec4 _WorldSpaceCameraPos;\n"
    "uniform vec4 _ScreenParams;\n"
    "uniform vec4 _Time;\n";

// Vertex code that uses OBJECT_TO_WORLD works for both kinds of draw: the matrix comes from a
// per-instance attribute when INSTANCING_ON is defined, otherwise from the uniform.
const char* VertexPreamble =
    "#ifdef INSTANCING_ON\n"
    "in mat4 a_InstanceMatrix;\n"
    "#define OBJECT_TO_WORLD a_InstanceMatrix\n"
    "#else\n"
    "#define OBJECT_TO_WORLD _ObjectToWorld\n"
    "#endif\n";

}  // namespace

Shader::Shader(ShaderSource source) : _source(std::move(source)) {
    _keywordIds.resize(_source.Passes.size());
    for (size_t p = 0; p < _source.Passes.size(); ++p) {
        for (const auto& set : _source.Passes[p].KeywordSets) {
            std::vector<int> ids;
            ids.reserve(set.size());
            // The empty entry of a set becomes -1 instead of being dropped, so positions here
            // match those in the source's KeywordSets, which VariantKeywords indexes.
            for (const auto& k : set)
                ids.push_back(k.empty() ? -1 : KeywordToID(k));
            _keywordIds[p].push_back(std::move(ids));
        }
    }
}

ShaderHandle Shader::Load(const std::filesystem::path& root, std::string_view relative) {
    auto& reg = Shaders();
    const std::string path = (root / std::filesystem::path(relative)).string();
    // A remembered path counts only while its shader is still in the pool.
    if (auto it = reg.ByPath.find(path); it != reg.ByPath.end() && reg.Pool.Get(it->second))
        return it->second;
    std::string error;
    const auto text = ReadRegularFileText(path, &error);
    if (!text) {
        Log::Error("Shader ", path, ": ", error);
        return {};
    }
    // Messages name files as they lie on disk: "<root>/world/Lit.shader:12".
    const std::string prefix = root.empty() ? std::string() : (root / "").string();
    ShaderHandle h = FromSource(*text, std::filesystem::path(relative).lexically_normal().generic_string(),
                                FolderIncludes(root, prefix));
    // Failures are not remembered, so the next Load of that path reads the file again.
    if (h) reg.ByPath[path] = h;
    return h;
}

ShaderHandle Shader::Load(const std::string& path) {
    const std::filesystem::path file(path);
    // The file's own folder becomes the root, so includes resolve from there.
    return Load(file.parent_path(), file.filename().string());
}

ShaderIncludes Shader::FolderIncludes(const std::filesystem::path& root, std::string labelPrefix) {
    ShaderIncludes includes;
    includes.LabelPrefix = std::move(labelPrefix);
    // The root is captured by value because the reader is called after this function has returned.
    includes.Read = [root](const std::string& path, std::string& error) -> std::optional<std::string> {
        namespace fs = std::filesystem;
        // The parser keeps the path inside the folder by name; resolving the links that exist keeps
        // it inside in fact.
        std::error_code ec;
        const fs::path base = fs::weakly_canonical(root.empty() ? fs::path(".") : root, ec);
        // weakly_canonical accepts a path whose tail does not exist, so a missing include gets
        // past this step and is reported by the file read.
        const fs::path full = ec ? fs::path() : fs::weakly_canonical(base / path, ec);
        if (ec) {
            error = "cannot be resolved (" + ec.message() + ")";
            return std::nullopt;
        }
        auto b = base.begin();
        auto f = full.begin();
        // Compares whole components rather than characters: with base /a/shaders, the path
        // /a/shaders2/x fails at the second name although the text begins alike. The empty check
        // stops at the last component that a trailing slash leaves.
        for (; b != base.end() && !b->empty(); ++b, ++f)
            if (f == full.end() || *f != *b) {
                error = "leads outside the shader folder";
                return std::nullopt;
            }
        return ReadRegularFileText(full, &error);
    };
    return includes;
}

ShaderHandle Shader::FromSource(std::string_view text, const std::string& file,
                                const ShaderIncludes& includes) {
    ShaderParseResult parsed = ShaderParser::Parse(text, file, includes);
    if (!parsed.Ok()) {
        // Every parse error is logged, then the caller gets an invalid handle and nothing enters
        // the pool.
        for (const auto& e : parsed.Errors)
            Log::Error(e);
        return {};
    }
    return Shaders().Pool.Add(std::move(*parsed.Source));
}

ShaderHandle Shader::Find(std::string_view name) {
    ShaderHandle found;
    Shaders().Pool.ForEach([&](ShaderHandle h, const Shader& s) {
        // ForEach visits the whole pool, so the test on found keeps the first match when several
        // shaders share a name.
        if (!found && s.Name() == name) found = h;
    });
    return found;
}

std::vector<ShaderHandle> Shader::Loaded() {
    std::vector<ShaderHandle> out;
    Shaders().Pool.ForEach([&](ShaderHandle h, const Shader&) { out.push_back(h); });
    return out;
}

Shader* Shader::Get(ShaderHandle handle) {
    return Shaders().Pool.Get(handle);
}

void Shader::Destroy(ShaderHandle handle) {
    auto& reg = Shaders();
    if (!reg.Pool.Get(handle)) return;
    // Drops every path that leads to this handle, so a later Load of the file parses it afresh.
    for (auto it = reg.ByPath.begin(); it != reg.ByPath.end();)
        it = it->second == handle ? reg.ByPath.erase(it) : std::next(it);
    Device::NotifyDestroyed(handle);
    reg.Pool.Remove(handle);
}

int Shader::FindPass(std::string_view name) const {
    for (int i = 0; i < PassCount(); ++i)
        if (_source.Passes[i].Name == name) return i;
    return -1;
}

int Shader::_lightModePass(std::string_view lightMode) const {
    for (int i = 0; i < PassCount(); ++i)
        if (_source.Passes[i].Tag("LightMode") == lightMode) return i;
    return -1;
}

// Packs one choice per keyword set into a mixed-radix number, the first set being the lowest
// digit. With sets of 2 and 3 entries, choosing entry 1 and then entry 2 gives 1 + 2 * 2 = 5.
uint32_t Shader::VariantKey(int pass, const KeywordSet& material, const KeywordSet& global) const {
    if (pass < 0 || pass >= PassCount()) return 0;
    uint32_t key = 0, radix = 1;
    for (const auto& set : _keywordIds[pass]) {
        uint32_t choice = 0;
        for (uint32_t i = 0; i < set.size(); ++i) {
            // Material and global keywords count alike, and the earliest enabled entry in the set
            // wins. The -1 of an empty entry is never looked up.
            if (set[i] >= 0 && (material.Contains(set[i]) || global.Contains(set[i]))) {
                choice = i;
                break;
            }
        }
        // Without a "_" entry and nothing enabled, the first keyword of the set stays on.
        key += choice * radix;
        radix *= static_cast<uint32_t>(set.size());
    }
    return key;
}

std::vector<uint32_t> Shader::ReachableVariants(int pass, const KeywordSet& global) const {
    if (pass < 0 || pass >= PassCount()) return {};
    // Grows the list set by set with the same place values as VariantKey. Sets of 2 and 3 entries
    // with nothing enabled globally give 0, 2, 4, 1, 3, 5.
    std::vector<uint32_t> keys{0};
    uint32_t radix = 1;
    for (const auto& set : _keywordIds[pass]) {
        int fixed = -1;
        for (int i = 0; i < static_cast<int>(set.size()) && fixed < 0; ++i)
            if (set[static_cast<size_t>(i)] >= 0 && global.Contains(set[static_cast<size_t>(i)])) fixed = i;
        std::vector<uint32_t> next;
        for (const uint32_t key : keys)
            for (uint32_t i = 0; i < set.size(); ++i)
                if (fixed < 0 || static_cast<int>(i) == fixed) next.push_back(key + i * radix);
        keys = std::move(next);
        radix *= static_cast<uint32_t>(set.size());
    }
    return keys;
}

std::vector<std::string> Shader::VariantKeywords(int pass, uint32_t key) const {
    std::vector<std::string> out;
    if (pass < 0 || pass >= PassCount()) return out;
    const auto& sets = _source.Passes[pass].KeywordSets;
    for (const auto& set : sets) {
        const uint32_t n = static_cast<uint32_t>(set.size());
        // Undoes VariantKey digit by digit: for key 5 and sets of 2 and 3 entries, 5 % 2 picks
        // entry 1, then 5 / 2 = 2 picks entry 2. Set sizes are divisors here, so a set must not be
        // empty.
        const std::string& k = set[key % n];
        key /= n;
        if (!k.empty()) out.push_back(k);
    }
    return out;
}

std::string Shader::StageSource(int pass, uint32_t key, bool vertex, bool instanced) const {
    // The pass index is not checked here, unlike in VariantKeywords, so callers must pass one in
    // range.
    const ShaderPassSource& p = _source.Passes[pass];
    // GLSL ES requires the version directive before everything else in the source.
    std::string s = "#version 300 es\n";
    s += vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    for (const auto& k : VariantKeywords(pass, key))
        s += "#define " + k + " 1\n";
    // Has to come before VertexPreamble, which tests this define.
    if (instanced) s += "#define INSTANCING_ON 1\n";
    s += CommonPreamble;
    if (vertex) s += VertexPreamble;
    // Source string 0 is the shader file; its includes bring their own numbers (ShaderSource::Files).
    if (!_source.Common.empty()) {
        // Restarts line numbering so compile messages point into the shader file, not into this
        // assembled text.
        s += "#line " + std::to_string(_source.CommonLine) + " 0\n";
        s += _source.Common;
    }
    s += "#line " + std::to_string(vertex ? p.VertexLine : p.FragmentLine) + " 0\n";
    s += vertex ? p.VertexSource : p.FragmentSource;
    return s;
}

std::string Shader::VariantLabel(int pass, uint32_t key, bool instanced) const {
    // Accepts a bad pass index, since it serves messages: the name becomes "?" and the keyword
    // list stays empty.
    std::string label =
        _source.File + " pass '" + (pass >= 0 && pass < PassCount() ? Pass(pass).Name : "?") + "' variant [";
    bool first = true;
    for (const auto& k : VariantKeywords(pass, key)) {
        label += (first ? "" : " ") + k;
        first = false;
    }
    if (instanced) label += first ? "INSTANCING_ON" : " INSTANCING_ON";
    return label + "]";
}

int Shader::PropertyToID(std::string_view name) {
    auto& n = Names();
    // One lock covers both lookup and insertion, so two threads asking for a new name get the same
    // id.
    std::lock_guard lock(n.Mutex);
    auto it = n.Ids.find(name);
    if (it != n.Ids.end()) return it->second;
    // The id is the name's index in Names, so ids run from 0 without gaps and IDToName can index
    // directly.
    const int id = static_cast<int>(n.Names.size());
    n.Names.emplace_back(name);
    n.Ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::IDToName(int id) {
    static const std::string unknown;
    auto& n = Names();
    std::lock_guard lock(n.Mutex);
    // An id that was never given out yields the shared empty string.
    return id >= 0 && id < static_cast<int>(n.Names.size()) ? n.Names[id] : unknown;
}

PropertySheet& Shader::Globals() {
    return Global().Values;
}
const KeywordSet& Shader::GlobalKeywords() {
    return Global().Keywords;
}
void Shader::EnableKeyword(std::string_view keyword) {
    Global().Keywords.Enable(KeywordToID(keyword));
}
void Shader::DisableKeyword(std::string_view keyword) {
    Global().Keywords.Disable(KeywordToID(keyword));
}
// Asks the global set alone; a keyword enabled on a material does not show here.
bool Shader::IsKeywordEnabled(std::string_view keyword) {
    return Global().Keywords.Contains(KeywordToID(keyword));
}

}  // namespace Engine::Gfx
