// The read-only asset folder every run-time file read goes through (on the web: the preloaded
// virtual file system). Paths are relative to the root, with '/' separators: "db/GunDb.json".
//
// What it does: resolves a relative path to a file inside the root and reads it as text or bytes.
// What it does not: write, list folders, or cache; no path may leave the root. Absolute paths, ".."
// escapes and symbolic links whose target lies outside the root are refused and logged as errors,
// never read. Links that stay inside the root are followed.
// Usage:
//   Engine::AssetRoot::SetRoot("assets");                   // once at start-up (the host's --assets)
//   if (auto text = Engine::AssetRoot::ReadText("db/UIDb.json", &error)) { ... }
// Errors: Resolve returns an empty Path plus an Error line; the read helpers return nullopt and put the
// reason in the optional error string. A missing file is not logged (the caller reports it with
// context); a refusal always is. Thread-safe: worker jobs may read while the main thread runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct ResolveResult {
    std::optional<std::filesystem::path> Path;  // absolute, canonical-ish path inside the root
    std::string Error;                          // why the path was refused; empty on success

    explicit operator bool() const { return Path.has_value(); }
};

// Where an asset's bytes lie: the physical file, the asset's byte offset in it and its byte size. A
// loose file of the folder is the whole file (offset 0); the offset leaves room for packed assets.
struct AssetLocation {
    std::optional<std::filesystem::path> File;  // canonical path inside the root
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    std::string Error;     // why there is no location; empty on success
    bool Refused = false;  // the path itself was refused (already logged), not merely missing

    explicit operator bool() const { return File.has_value(); }
};

class AssetRoot {
public:
    // Sets the folder the relative paths are resolved against; it is canonicalised now so later
    // checks compare like with like. Returns false (and logs) when `dir` is not an existing folder;
    // the previous root then stays.
    static bool SetRoot(const std::filesystem::path& dir);
    // The canonical root; empty until SetRoot succeeds.
    static std::filesystem::path Root();

    // The file's path inside the root, or the reason it is refused. The file need not exist.
    static ResolveResult Resolve(std::string_view relativePath);

    static std::optional<std::string> ReadText(std::string_view relativePath, std::string* error = nullptr);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view relativePath,
                                                              std::string* error = nullptr);
    // The physical file, offset and size of a regular file inside the root. A refusal is logged as by
    // Resolve; a missing file or a folder is not logged (the caller reports it with context).
    static AssetLocation Locate(std::string_view relativePath);
    // True when the path resolves inside the root and names a regular file.
    static bool Exists(std::string_view relativePath);
};

}  // namespace Engine
