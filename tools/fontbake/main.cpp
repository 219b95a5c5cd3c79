// pellow_fontbake: bakes a TrueType face into the signed-distance-field atlas file the game loads
// (Font::FromBaked), so no start pays for the bake.
//
//   pellow_fontbake FACE.ttf OUT.font          writes OUT.font (left untouched when already the same)
//   pellow_fontbake --check FACE.ttf OUT.font  exit 1 when OUT.font is missing or not what FACE.ttf bakes to
//
// The build runs the first form for the shipped face; a test runs the second.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/Font.h"

namespace {

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Usage() {
    std::fprintf(stderr, "usage: pellow_fontbake [--check] FACE.ttf OUT.font\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != (check ? 4 : 3)) return Usage();
    const std::filesystem::path face = argv[check ? 2 : 1], out = argv[check ? 3 : 2];
    const auto ttf = ReadFile(face);
    if (!ttf) {
        std::fprintf(stderr, "pellow_fontbake: cannot read %s\n", face.c_str());
        return 1;
    }
    std::string error;
    const auto font = Engine::Font::FromMemory(*ttf, {}, error);
    if (!font) {
        std::fprintf(stderr, "pellow_fontbake: %s: %s\n", face.c_str(), error.c_str());
        return 1;
    }
    const std::vector<uint8_t> baked = font->ToBaked();
    const auto existing = ReadFile(out);
    if (existing && *existing == baked) return 0;
    if (check) {
        std::fprintf(stderr, "pellow_fontbake: %s is %s; rebuild to bake it again from %s\n", out.c_str(),
                     existing ? "stale" : "missing", face.c_str());
        return 1;
    }
    // Written aside and renamed, so an interrupted bake never leaves half a file for the game.
    const std::filesystem::path partial = out.string() + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(baked.data()), static_cast<std::streamsize>(baked.size()));
        if (!file) {
            std::fprintf(stderr, "pellow_fontbake: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, out, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        std::fprintf(stderr, "pellow_fontbake: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("pellow_fontbake: wrote %s (%d x %d atlas, %zu glyphs, %zu bytes)\n", out.c_str(),
                font->AtlasWidth(), font->AtlasHeight(), font->Glyphs().size(), baked.size());
    return 0;
}
