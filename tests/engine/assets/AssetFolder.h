// Test helper: a throw-away asset folder with an outside sibling, set as the asset root while it lives
// (the previous root comes back afterwards).
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/assets/AssetRoot.h"

namespace Engine::Testing {

class AssetFolder {
public:
    AssetFolder() {
        static std::atomic<int> counter{0};
        _base = std::filesystem::temp_directory_path() /
                ("pellow-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(Root());
        std::filesystem::create_directories(Outside());
        _previous = AssetRoot::Root();
        AssetRoot::SetRoot(Root());
    }
    ~AssetFolder() {
        std::error_code ec;
        if (!_previous.empty() && std::filesystem::is_directory(_previous, ec)) AssetRoot::SetRoot(_previous);
        std::filesystem::remove_all(_base, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    std::filesystem::path Root() const { return _base / "assets"; }
    // A folder beside the root that no asset path may reach.
    std::filesystem::path Outside() const { return _base / "outside"; }

    void Write(const std::filesystem::path& path, const std::string& text) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteAsset(const std::string& relative, const std::string& text) const {
        Write(Root() / relative, text);
    }

private:
    std::filesystem::path _base;
    std::filesystem::path _previous;
};

}  // namespace Engine::Testing
