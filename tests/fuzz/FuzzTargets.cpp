#include "tests/fuzz/FuzzTargets.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/gfx/GltfLoader.h"
#include "engine/gfx/ImageIo.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "game/db/DbLoader.h"

namespace Tessel::Fuzz {

namespace fs = std::filesystem;

namespace {

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The configuration files an input may stand in for; its first byte picks one.
std::vector<std::string>& ConfigFiles() {
    static std::vector<std::string> files;
    return files;
}

fs::path& AssetCopy() {
    static fs::path root;
    return root;
}

// Input: one byte choosing a configuration file, then that file's new text. The whole configuration
// (and every template it names) is loaded with it, then the original file is put back.
int RunConfig(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || ConfigFiles().empty()) return 0;
    const std::string& file = ConfigFiles()[data[0] % ConfigFiles().size()];
    const fs::path path = AssetCopy() / file;
    std::string original;
    {
        std::ifstream in(path, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    {
        Engine::Scene scene;
        Engine::PrefabLoader prefabs(scene);
        Engine::Problems problems;
        auto db = Pellow::DbLoader::LoadConfiguration(scene, prefabs, problems);
        db.reset();
        prefabs.Clear();
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
    return 0;
}

int RunPrefab(const std::uint8_t* data, std::size_t size) {
    Engine::Scene scene;
    Engine::PrefabLoader prefabs(scene);
    Engine::Problems problems;
    prefabs.LoadFromText("prefabs/Fuzzed.json", Text(data, size), problems);
    prefabs.Clear();
    return 0;
}

int RunGltf(const std::uint8_t* data, std::size_t size) {
    Engine::Gfx::GltfModel model;
    std::string error;
    // No folder: external buffers are refused, so only the bytes themselves are read.
    if (Engine::Gfx::GltfLoader::LoadFromMemory({data, size}, "fuzzed.glb", "", model, error))
        model.DestroyMeshes();
    return 0;
}

int RunPng(const std::uint8_t* data, std::size_t size) {
    Engine::Gfx::Image image;
    std::string error;
    Engine::Gfx::DecodePng({data, size}, image, error);
    return 0;
}

// The loader rejects any page whose checksum is wrong, which would stop nearly every mutation at the
// door: the checksums of all whole pages are written afresh before the bytes are decoded.
int RunOgg(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        if (bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' || bytes[at + 3] != 'S') break;
        const std::size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        const std::size_t pageSize = 27 + segments + body;
        if (at + pageSize > bytes.size()) break;
        const std::uint32_t crc =
            Engine::OggPageCrc(std::span<const std::uint8_t>(bytes).subspan(at, pageSize));
        for (int k = 0; k < 4; ++k)
            bytes[at + 22 + k] = static_cast<std::uint8_t>(crc >> (8 * k));
        at += pageSize;
    }
    std::string error;
    Engine::AudioClip::Decode(bytes, "fuzzed.ogg", &error);
    return 0;
}

int RunTtf(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    // A small bake keeps each run quick; every table the text code reads is still read.
    Engine::FontDesc desc;
    desc.BakeSize = 12.f;
    desc.Padding = 2;
    desc.AtlasWidth = 256;
    desc.Characters = "?AVaTo.\xC3\x81\xC3\xA9";
    std::string error;
    Engine::Font::FromMemory(bytes, desc, error);
    return 0;
}

// A baked atlas file as the game reads it at start-up. A font the reader accepts is also laid out:
// its glyph rectangles, metrics and kerning must be fit for use, not only parse.
int RunFont(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    const auto font = Engine::Font::FromBaked(bytes, error);
    if (!font) return 0;
    Engine::TextLayout layout;
    std::vector<Engine::GlyphQuad> quads;
    Engine::TextSettings settings;
    settings.BoxMax = {120.f, 60.f};
    settings.WordWrap = true;
    layout.Build(*font, "AV To.\n?\xC3\xA9 x", settings, quads);
    return 0;
}

constexpr std::array<Target, 7> All = {{
    {"config", &RunConfig},
    {"prefab", &RunPrefab},
    {"gltf", &RunGltf},
    {"png", &RunPng},
    {"ogg", &RunOgg},
    {"ttf", &RunTtf},
    {"font", &RunFont},
}};

}  // namespace

std::span<const Target> Targets() {
    return All;
}

const Target* FindTarget(std::string_view name) {
    for (const Target& t : All)
        if (t.Name == name) return &t;
    return nullptr;
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
    const fs::path source = fs::path(PELLOW_SOURCE_DIR) / "assets";
    const fs::path base = fs::temp_directory_path() / ("pellow-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base);
    fs::copy(source, base / "assets", fs::copy_options::recursive, ec);
    AssetCopy() = base / "assets";
    Engine::AssetRoot::SetRoot(AssetCopy());
    for (const auto& entry : fs::recursive_directory_iterator(AssetCopy() / "db"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            ConfigFiles().push_back(fs::relative(entry.path(), AssetCopy()).generic_string());
    std::sort(ConfigFiles().begin(), ConfigFiles().end());
    Pellow::DbLoader::RegisterComponents();
    // The copy goes when the process ends normally.
    static struct Cleanup {
        fs::path Base;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(Base, e);
        }
    } cleanup{base};
}

}  // namespace Tessel::Fuzz
