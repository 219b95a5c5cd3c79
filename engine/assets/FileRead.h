// The one place the engine opens a file for reading. Every loader (JSON, prefabs, meshes, textures,
// shaders, fonts, sounds) reads its bytes through ReadRegularFile, usually by way of AssetRoot, which
// first resolves an asset path and refuses paths that leave the asset folder.
//
// What it does: opens without blocking, checks on the opened descriptor that it is a regular file of
// at most `maxBytes`, and reads it whole. A FIFO, a folder or a device is refused as "not a regular
// file" instead of hanging start-up or being reported as missing.
// What it does not: resolve asset paths (AssetRoot::Resolve does), log, or cache.
// Usage:
//   std::string error;
//   if (auto bytes = Engine::ReadRegularFile(path, &error)) { ... } else { report(path, error); }
// Errors: nullopt, with a short reason in `error` ("file not found (PATH)", "not a regular file (PATH)",
// "too large (N bytes, at most M for an asset) (PATH)", "cannot be opened (PATH: why)", "read failed").
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// No shipped asset comes near this; a bigger file is damaged or not an asset at all.
inline constexpr std::uint64_t MaxAssetFileBytes = 64ull << 20;

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& path,
                                                         std::string* error,
                                                         std::uint64_t maxBytes = MaxAssetFileBytes);
std::optional<std::string> ReadRegularFileText(const std::filesystem::path& path, std::string* error,
                                               std::uint64_t maxBytes = MaxAssetFileBytes);

// Nesting bound for every reader of nested input (JSON, glTF's JSON part, prefab and scene trees).
// Phones and the web run with small stacks, and the recursive readers take a frame per level.
inline constexpr std::size_t MaxNestingDepth = 100;

// The deepest array/object nesting in JSON text, skipping strings; it stops scanning once `limit` is
// exceeded and then returns limit + 1. Malformed text is measured as far as it goes (the parser
// reports the fault itself).
std::size_t JsonNestingDepth(std::string_view text, std::size_t limit = MaxNestingDepth);

}  // namespace Engine
