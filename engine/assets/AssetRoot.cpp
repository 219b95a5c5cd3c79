/*
 * Keeps one process-wide asset folder and turns relative names into paths under it for reading or
 * inspection. ReadText, ReadBytes, Locate and Exists first pass the name through Resolve, which
 * takes its own copy of the folder, so the mutex guards only that copy and no disk work. SetRoot
 * has to succeed first, because until then the stored folder is empty and Resolve refuses every
 * name. Failures travel back as values and error strings.
 */
#include "engine/assets/AssetRoot.h"

#include <mutex>
#include <system_error>

#include "engine/assets/FileRead.h"
#include "engine/base/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

std::mutex& RootMutex() {
    static std::mutex mutex;
    return mutex;
}

fs::path& RootStorage() {
    static fs::path root;
    return root;
}

// True when `path` is `root` or lies below it, compared component by component so that
// "/assets2" is not taken to be inside "/assets".
bool IsInside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        // A trailing separator shows up as an empty last component.
        if (r->empty()) continue;
        // A path that ends before the root does is outside too: "/data" against root
        // "/data/assets" runs out at the third component.
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// Path stays empty, so the returned result tests false.
ResolveResult Refuse(std::string_view relativePath, const std::string& reason) {
    ResolveResult result;
    result.Error = "refused: " + reason;
    Log::Error("asset path \"", relativePath, "\" ", result.Error);
    return result;
}

}  // namespace

bool AssetRoot::SetRoot(const fs::path& dir) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(dir, ec);
    // canonical also succeeds on a plain file, hence the separate folder test.
    if (ec || !fs::is_directory(canonical, ec)) {
        Log::Error("asset root \"", dir.string(), "\" is not an existing folder");
        return false;
    }
    // Locked only after the disk checks, so a failed call leaves the old root alone and readers
    // don't wait on the file system.
    std::lock_guard<std::mutex> lock(RootMutex());
    RootStorage() = canonical;
    return true;
}

fs::path AssetRoot::Root() {
    std::lock_guard<std::mutex> lock(RootMutex());
    return RootStorage();
}

ResolveResult AssetRoot::Resolve(std::string_view relativePath) {
    const fs::path root = Root();
    if (root.empty()) return Refuse(relativePath, "no asset root is set");
    if (relativePath.empty()) return Refuse(relativePath, "empty path");
    // System calls take C strings that stop at a NUL, so the name opened would differ from the
    // name checked here.
    if (relativePath.find('\0') != std::string_view::npos) return Refuse(relativePath, "contains a NUL byte");
    const fs::path rel(relativePath);
    // Joining with an absolute right-hand side discards the left, so root / "/x" would be just
    // "/x".
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        return Refuse(relativePath, "absolute paths are not allowed");
    }
    // Canonicalising resolves ".." and every symbolic link that exists, so both kinds of escape end up
    // as a path outside the root.
    std::error_code ec;
    // The weak form accepts a missing tail: with "db/new.json" absent, the existing folders are
    // canonicalised and the rest is appended and normalised.
    const fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) return Refuse(relativePath, "cannot be resolved (" + ec.message() + ")");
    if (!IsInside(root, full)) return Refuse(relativePath, "leads outside the asset folder");
    ResolveResult result;
    result.Path = full;
    return result;
}

std::optional<std::string> AssetRoot::ReadText(std::string_view relativePath, std::string* error) {
    const ResolveResult resolved = Resolve(relativePath);
    if (!resolved) {
        if (error) *error = resolved.Error;
        return std::nullopt;
    }
    return ReadRegularFileText(*resolved.Path, error);
}

std::optional<std::vector<std::uint8_t>> AssetRoot::ReadBytes(std::string_view relativePath,
                                                              std::string* error) {
    const ResolveResult resolved = Resolve(relativePath);
    if (!resolved) {
        if (error) *error = resolved.Error;
        return std::nullopt;
    }
    return ReadRegularFile(*resolved.Path, error);
}

AssetLocation AssetRoot::Locate(std::string_view relativePath) {
    AssetLocation location;
    const ResolveResult resolved = Resolve(relativePath);
    if (!resolved) {
        location.Error = resolved.Error;
        location.Refused = true;
        return location;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(*resolved.Path, ec);
    if (ec || !fs::exists(status)) {
        location.Error = "file not found (looked for " + resolved.Path->string() + ")";
        return location;
    }
    // The status call followed links, so this judges the link's target.
    if (!fs::is_regular_file(status)) {
        location.Error = "not a regular file (" + resolved.Path->string() + ")";
        return location;
    }
    const std::uintmax_t size = fs::file_size(*resolved.Path, ec);
    if (ec) {
        location.Error = "size unknown (" + resolved.Path->string() + ": " + ec.message() + ")";
        return location;
    }
    // File is set last, so each early return above leaves a location that tests false; Offset
    // keeps its 0.
    location.File = *resolved.Path;
    location.Size = size;
    return location;
}

bool AssetRoot::Exists(std::string_view relativePath) {
    const ResolveResult resolved = Resolve(relativePath);
    if (!resolved) return false;
    std::error_code ec;
    return fs::is_regular_file(*resolved.Path, ec);
}

}  // namespace Engine
