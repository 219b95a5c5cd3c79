// Damaged and hostile media, one row per fault: each must give a clear refusal (or a visible
// fallback), never a crash, a hang or a flood of output. The big and deep inputs are generated here.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/FileRead.h"
#include "engine/assets/JsonReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/gfx/GltfLoader.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderParser.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "tests/engine/assets/AssetFolder.h"

namespace Engine {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Packs three bytes into 24 bits and emits them as four 6-bit digits, with '=' for digits that
// have no input byte. For example {0xff} gives v = 0xff0000, digits 63 and 48, so "/w==". A
// 42-byte triangle needs no padding and becomes 56 characters.
std::string Base64(const Bytes& bytes) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? t[v & 63] : '=';
    }
    return out;
}

// One triangle: three float positions (36 bytes), then three 16-bit indices.
Bytes TriangleBuffer(std::int16_t lastIndex = 2) {
    Bytes buf(42);
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // With three vertices the highest usable index is 2. Passing -1 stores the bits 0xffff, which
    // read as -1 or 65535 depending on the accessor's component type.
    const std::int16_t idx[3] = {0, 1, lastIndex};
    std::memcpy(buf.data(), p, 36);
    std::memcpy(buf.data() + 36, idx, 6);
    return buf;
}

// Describes the buffer from TriangleBuffer: view 0 covers bytes 0 to 35 as positions and view 1
// bytes 36 to 41 as indices. The accessors refer to the views by position in their array, and the
// primitive refers to the accessors the same way, so reordering one list means renumbering its
// users. In glTF, 5126 is a float and 5123 an unsigned short.
json Triangle(const std::string& uri, std::uint64_t bytes = 42) {
    return json{
        {"asset", {{"version", "2.0"}}},
        {"buffers", json::array({{{"byteLength", bytes}, {"uri", uri}}})},
        {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                     {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}})},
        {"accessors",
         json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                      {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}})},
        {"meshes",
         json::array({{{"name", "Tri"},
                       {"primitives", json::array({{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}})}}})},
    };
}

// The intact starting point for the glTF rows. A row spoils one aspect of it, so the refusal can
// be tied to that fault. The data URI keeps the model free of a second file.
json EmbeddedTriangle(const Bytes& buffer = TriangleBuffer()) {
    return Triangle("data:application/octet-stream;base64," + Base64(buffer));
}

// Repeats open, places core in the middle and repeats close: Nested(2, "[", "]", "") is "[[]]".
// The result is well-formed JSON for the arguments used here, so a refusal has to come from the
// depth and not from the syntax.
std::string Nested(std::size_t depth, const std::string& open, const std::string& close,
                   const std::string& core) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += core;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Writes the lowest byte first whatever the host's byte order: 52 becomes 34 00 00 00 in hex. The
// four bytes at `at` must already exist, as the vector is not grown.
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// A binary glTF with the model's JSON and `bin` as its BIN chunk.
Bytes Glb(json model, const Bytes& bin) {
    // Must happen before the dump. A buffer without a uri is how glTF refers to the BIN chunk, so
    // the uri given to Triangle is dropped here. The length is the real one, without padding.
    model["buffers"] = json::array({{{"byteLength", bin.size()}}});
    std::string text = model.dump();
    // Chunks must be multiples of 4 bytes long. JSON is padded with spaces, which a parser skips,
    // so 401 characters become 404; the BIN chunk is padded by the vector's own zeros, from 42
    // bytes to 44.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    // A 12-byte file header, then an 8-byte header (length and type) in front of each chunk's
    // padded data.
    Bytes b(12 + 8 + text.size() + 8 + (bin.size() + 3) / 4 * 4);
    std::memcpy(b.data(), "glTF", 4);
    PutLe32(b, 4, 2);
    PutLe32(b, 8, static_cast<std::uint32_t>(b.size()));
    PutLe32(b, 12, static_cast<std::uint32_t>(text.size()));
    std::memcpy(b.data() + 16, "JSON", 4);
    std::memcpy(b.data() + 20, text.data(), text.size());
    // Where the BIN chunk's header starts: 12 + 8 bytes of headers plus the padded JSON.
    const std::size_t at = 20 + text.size();
    PutLe32(b, at, static_cast<std::uint32_t>((bin.size() + 3) / 4 * 4));
    // The chunk type is four bytes, and the trailing NUL is part of it.
    std::memcpy(b.data() + at + 4, "BIN\0", 4);
    std::memcpy(b.data() + at + 8, bin.data(), bin.size());
    return b;
}

// Turns both outcomes into text, so a table row can compare them alike; an input wrongly accepted
// shows as "loaded". Meshes of a model that did load are destroyed, which keeps the live count at
// the end of the test meaningful.
std::string LoadGltf(const Bytes& bytes) {
    Gfx::GltfModel model;
    std::string error;
    if (Gfx::GltfLoader::LoadFromMemory(bytes, "bad.gltf", "", model, error)) {
        model.DestroyMeshes();
        return "loaded";
    }
    return error;
}

// Goes through text, so the loader has to parse the faulty value itself. Offsets close to 2^64
// survive because they are dumped as unsigned integers.
std::string LoadGltf(const json& model) {
    const std::string text = model.dump();
    return LoadGltf(Bytes(text.begin(), text.end()));
}

// The file must exist in the source tree, because the result is dereferenced directly.
Bytes ReadSource(const std::string& relative) {
    return *ReadRegularFile(std::filesystem::path(PELLOW_SOURCE_DIR) / relative, nullptr);
}

// The shipped face with one table's offset moved past the end of the file.
Bytes FontWithTableOutside(const char tag[4]) {
    Bytes font = ReadSource("assets/fonts/DejaVuSans-Bold.ttf");
    // The table count is a big-endian 16-bit number at byte 4. The directory starts at byte 12
    // with 16 bytes per table: tag, checksum, offset and length, so the offset sits 8 bytes into a
    // record. A tag that is not found leaves the font unchanged.
    const int tables = font[4] << 8 | font[5];
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (std::memcmp(font.data() + record, tag, 4) != 0) continue;
        const std::uint32_t past = static_cast<std::uint32_t>(font.size() + 1000);
        // TrueType numbers are big-endian, so the highest byte goes first.
        for (int k = 0; k < 4; ++k)
            font[record + 8 + k] = static_cast<std::uint8_t>(past >> (24 - 8 * k));
    }
    return font;
}

std::string BakeFont(const Bytes& bytes) {
    std::string error;
    return Font::FromMemory(bytes, {}, error) ? "baked" : error;
}

Bytes PngWithHeader(std::uint32_t width, std::uint32_t height) {
    Bytes png = ReadSource("assets/textures/icons/Flamer.png");
    // A PNG starts with an 8-byte signature, then the header chunk's length and type of 4 bytes
    // each, which puts the width at 16 and the height at 20, both big-endian: 100000 is 00 01 86
    // a0. The chunk's checksum is left as it was, so the expected message has to come from the
    // dimensions.
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
        png[20 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
    }
    return png;
}

std::string DecodePng(const Bytes& bytes) {
    Gfx::Image image;
    std::string error;
    return Gfx::DecodePng(bytes, image, error) ? "decoded" : error;
}

std::string PrefabProblems(const std::string& text) {
    // Declared before the loader that works on it, so it is destroyed after it.
    Scene scene;
    PrefabLoader prefabs(scene);
    Problems problems;
    if (prefabs.LoadFromText("prefabs/Deep.json", text, problems)) return "loaded";
    return problems.ToString();
}

// What a reader says about a FIFO or a folder standing where its file should be.
std::string ReadersOfSpecialFile(const std::filesystem::path& path, const std::string& relative) {
    // Must be in place before the calls below: the texture and shader loaders take no error
    // string, so their reasons can only be picked up from the log.
    LogCapture log;
    std::string said;
    std::string error;
    if (!AssetRoot::ReadBytes(relative, &error)) said += "asset: " + error + "\n";
    Gfx::GltfModel model;
    if (!Gfx::GltfLoader::Load(path.string(), model, error)) said += "mesh: " + error + "\n";
    // A texture that cannot be read yields the shared fallback instead of nothing, so the test
    // compares against that.
    if (Gfx::Texture::LoadPng(path.string()) == Gfx::Texture::Missing()) said += "texture: missing\n";
    if (!Gfx::Shader::Load(path.string())) said += "shader: none\n";
    for (const std::string& line : log.Lines())
        said += line + "\n";
    return said;
}

// Fragments are searched for anywhere in the text and in any order. Rows name just the part that
// matters, so the rest of a message may change freely.
struct Case {
    const char* Name;
    std::function<std::string()> Run;   // what the code said about the input
    std::vector<std::string> Expected;  // fragments that must all be in it
};

TEST(DamagedMedia, EveryFaultIsRefusedWithAClearMessage) {
    Testing::AssetFolder folder;
    // A baseline instead of 0, so meshes already alive before this test do not matter.
    const int meshesBefore = Gfx::Mesh::LiveCount();
    const std::vector<Case> cases = {
        {"accessor byteOffset near 2^64 wraps the bounds sum",
         [] {
             json m = EmbeddedTriangle();
             // This is 2^64 - 16. Three positions take 36 bytes, and the sum wraps to 20, which
             // would look as if it fitted the 36-byte view. The check must not rely on the wrapped
             // sum.
             m["accessors"][0]["byteOffset"] = 18446744073709551600ull;
             return LoadGltf(m);
         },
         {"bad.gltf: mesh 'Tri' POSITION accessor out of range"}},
        {"buffer view byteOffset near 2^64",
         [] {
             json m = EmbeddedTriangle();
             // This is 2^64 - 4: adding the view's 6 bytes wraps to 2, well inside the 42-byte
             // buffer.
             m["bufferViews"][1]["byteOffset"] = 18446744073709551612ull;
             return LoadGltf(m);
         },
         {"bad.gltf: mesh 'Tri' has a bad index at 0"}},
        {"GLB BIN chunk declared 8 bytes longer than the file",
         [] {
             Bytes glb = Glb(Triangle(""), TriangleBuffer());
             // Counts back from the end: 44 bytes of padded data and the 8-byte chunk header. The
             // length is then set to 52 although 44 bytes remain.
             const std::size_t binHeader = glb.size() - 8 - 44;
             PutLe32(glb, binHeader, 44 + 8);
             return LoadGltf(glb);
         },
         {"bad.gltf: ", "BIN chunk runs past the end of the file"}},
        {"GLB JSON chunk longer than the file",
         [] {
             Bytes glb = Glb(Triangle(""), TriangleBuffer());
             // Byte 12 holds the length of the JSON chunk. The total length at byte 8 stays true,
             // so the chunk itself has to be checked against the data.
             PutLe32(glb, 12, 1u << 30);
             return LoadGltf(glb);
         },
         {"JSON chunk runs past the end of the file"}},
        {"mesh with no primitives",
         [] {
             json m = EmbeddedTriangle();
             m["meshes"][0]["primitives"] = json::array();
             return LoadGltf(m);
         },
         {"bad.gltf: mesh 'Tri' has no primitives"}},
        {"negative SHORT index",
         [] {
             json m = EmbeddedTriangle(TriangleBuffer(-1));
             // In glTF 5122 is a signed short, so the last index reads as -1. A check against the
             // vertex count alone would miss it.
             m["accessors"][1]["componentType"] = 5122;
             return LoadGltf(m);
         },
         {"bad.gltf: mesh 'Tri' has a bad index at 0"}},
        {"glTF extras nested 10,000 deep",
         [] {
             std::string text = EmbeddedTriangle().dump();
             // The last '}' closes the whole document, so the insertion becomes one more top-level
             // member and the model before it stays intact.
             text.insert(text.rfind('}'), ",\"extras\":" + Nested(10000, "{\"a\":", "}", "1"));
             return LoadGltf(Bytes(text.begin(), text.end()));
         },
         {"bad.gltf: JSON nested deeper than 100 levels"}},
        {"JSON arrays nested 10,000 deep",
         [] {
             Problems problems;
             ParseJson(Nested(10000, "[", "]", ""), "db/Deep.json", problems);
             return problems.ToString();
         },
         {"db/Deep.json: nested deeper than 100 levels"}},
        {"prefab children nested 2,000 deep",
         [] { return PrefabProblems(Nested(2000, "{\"children\":[", "]}", "{}")); },
         {"prefabs/Deep.json: nested deeper than 100 levels"}},
        {"prefab children nested 40 deep (within the JSON bound)",
         [] { return PrefabProblems(Nested(40, "{\"children\":[", "]}", "{}")); },
         {"prefabs/Deep.json: /children/0", "objects nested at most 32 deep"}},
        {"TTF glyf table offset past the file",
         [] { return BakeFont(FontWithTableOutside("glyf")); },
         {"damaged or unsupported TrueType font: table 'glyf' runs past the end of the file"}},
        {"TTF cut in half",
         [] {
             Bytes font = ReadSource("assets/fonts/DejaVuSans-Bold.ttf");
             // The table directory at the front survives while later tables are cut off. The
             // expected text stops before the table's name, since that depends on the layout of
             // the font.
             font.resize(font.size() / 2);
             return BakeFont(font);
         },
         {"damaged or unsupported TrueType font: table '"}},
        {"TTF damaged at start-up: one problem line for the file",
         [&folder] {
             const Bytes bad = FontWithTableOutside("loca");
             folder.WriteAsset("fonts/Bad.ttf", std::string(bad.begin(), bad.end()));
             Problems problems;
             Font::Check("fonts/Bad.ttf", problems);
             // The count goes in front so that the fragment starting with "1 " also proves that no
             // second line was reported.
             return std::to_string(problems.Count()) + " " + problems.ToString();
         },
         {"1 fonts/Bad.ttf: damaged or unsupported TrueType font: table 'loca'"}},
        {"PNG chunk longer than the file",
         [] {
             Bytes png = ReadSource("assets/textures/icons/Flamer.png");
             // The first chunk ends at 8 + 4 + 4 + 13 + 4 = 33, so this is the top byte of the
             // next length, which becomes at least 0x7f000000, about 2.1 billion bytes.
             png[33] = 0x7f;  // the length of the chunk after the header
             return DecodePng(png);
         },
         {"PNG chunk runs past the end of the file"}},
        {"PNG header of 100000 x 100000 pixels",
         [] { return DecodePng(PngWithHeader(100000, 100000)); },
         {"PNG is 100000x100000 pixels"}},
        {"PNG header of 0 x 1 pixels", [] { return DecodePng(PngWithHeader(0, 1)); }, {"PNG is 0x1 pixels"}},
        {"not a PNG at all (a GIF header)",
         [] {
             return DecodePng(Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
         },
         {"not a PNG file"}},
        {"FIFO in place of a mesh, texture and shader",
         [&folder] {
             // Opening a FIFO for reading normally blocks until a writer appears, and none does
             // here. A reader that does not look at the file type first would hang the test.
             const auto path = folder.Root() / "Pipe.glb";
             ::mkfifo(path.c_str(), 0600);
             return ReadersOfSpecialFile(path, "Pipe.glb");
         },
         {"asset: not a regular file",
          "mesh: " + (folder.Root() / "Pipe.glb").string() + ": not a regular file", "texture: missing",
          "shader: none", "Shader " + (folder.Root() / "Pipe.glb").string() + ": not a regular file"}},
        {"folder in place of a mesh, texture and shader",
         [&folder] {
             const auto path = folder.Root() / "Folder.png";
             // Linux lets a folder be opened for reading, so a successful open does not prove that
             // there is a file to read.
             std::filesystem::create_directories(path);
             return ReadersOfSpecialFile(path, "Folder.png");
         },
         {"asset: not a regular file", "mesh: ", "texture: missing", "shader: none",
          "Folder.png: not a regular file"}},
        {"a file over the size limit is refused before it is read",
         [&folder] {
             // One byte over the limit of 10 passed below, the smallest size that must be refused.
             folder.WriteAsset("db/Big.json", std::string(11, ' '));
             std::string error;
             ReadRegularFile(folder.Root() / "db/Big.json", &error, 10);
             return error;
         },
         {"too large (11 bytes, at most 10 for an asset)"}},
        {"a junk shader of 200,000 lines gives a screenful of errors",
         [] {
             std::string junk;
             for (int i = 0; i < 200000; ++i)
                 junk += "Junk\x1b[2J line\n";
             const Gfx::ShaderParseResult parsed = Gfx::ShaderParser::Parse(junk, "shaders/Junk.shader");
             // Twenty errors and one closing line make 21, however many lines are bad.
             return std::to_string(parsed.Errors.size()) + " errors, last: " + parsed.Errors.back();
         },
         {"21 errors, last: shaders/Junk.shader: more than 20 errors; the rest are not shown"}},
        {"raw bytes and NULs from a file or path are escaped in the log",
         [] {
             // Mixes a terminal escape sequence, a NUL, two bytes that are not UTF-8, a proper
             // two-byte letter and an encoded control character (U+009B). Just the letter is
             // expected unchanged: being valid UTF-8 is not enough when the result is a control
             // character.
             static const char raw[] = "meshes/\x1b[2JRock\0.glb \xff\xfe caf\xc3\xa9 \xc2\x9b";
             LogCapture log;
             // The length comes from the array, minus its terminator, because the NUL inside would
             // cut the string short.
             Log::Error(std::string(raw, sizeof raw - 1), ": cannot read");
             return log.Lines().at(0);
         },
         {"meshes/\\x1b[2JRock\\x00.glb \\xff\\xfe caf\xc3\xa9 \\xc2\\x9b: cannot read"}},
        {"a file with thousands of faults lists 50 and says the rest were left out",
         [] {
             Problems problems;
             // Each pointer is different, as repeated problems would be merged into one. The count
             // is then 50 plus the closing line, 51.
             for (int i = 0; i < 5000; ++i)
                 problems.Add("db/GunDb.json", "/_guns/" + std::to_string(i), "expected an object");
             return std::to_string(problems.Count()) + " " + problems.Lines().back();
         },
         {"51 db/GunDb.json: more than 50 problems; the rest are not shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string said = c.Run();
        for (const std::string& fragment : c.Expected)
            EXPECT_NE(said.find(fragment), std::string::npos) << "expected \"" << fragment << "\" in:\n"
                                                              << said;
    }
    EXPECT_EQ(Gfx::Mesh::LiveCount(), meshesBefore);  // a refused model leaves no mesh behind
}

}  // namespace
}  // namespace Engine
