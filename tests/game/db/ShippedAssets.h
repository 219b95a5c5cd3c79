// Test helper: a throw-away copy of the shipped asset folder, set as the asset root while it lives, with
// small edits for the broken-asset cases (replace a JSON value, remove a key, write raw text, delete a
// file).
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetRoot.h"

namespace Tessel::Pellow::Testing {

class ShippedAssets {
public:
    static std::filesystem::path Source() { return std::filesystem::path(PELLOW_SOURCE_DIR) / "assets"; }

    ShippedAssets() {
        static std::atomic<int> counter{0};
        _base = std::filesystem::temp_directory_path() /
                ("pellow-db-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(_base);
        std::filesystem::copy(Source(), Root(), std::filesystem::copy_options::recursive);
        _previous = Engine::AssetRoot::Root();
        Engine::AssetRoot::SetRoot(Root());
    }
    ~ShippedAssets() {
        std::error_code ec;
        if (!_previous.empty() && std::filesystem::is_directory(_previous, ec))
            Engine::AssetRoot::SetRoot(_previous);
        std::filesystem::remove_all(_base, ec);
    }
    ShippedAssets(const ShippedAssets&) = delete;
    ShippedAssets& operator=(const ShippedAssets&) = delete;

    std::filesystem::path Root() const { return _base / "assets"; }

    nlohmann::json Read(const std::string& file) const {
        std::ifstream in(Root() / file);
        return nlohmann::json::parse(in);
    }
    void Write(const std::string& file, const nlohmann::json& json) const {
        std::ofstream(Root() / file, std::ios::binary) << json.dump(2);
    }
    void WriteText(const std::string& file, const std::string& text) const {
        std::ofstream(Root() / file, std::ios::binary) << text;
    }
    // Sets the value at a JSON pointer ("/_price/Amount"), creating the key if needed.
    void Set(const std::string& file, const std::string& pointer, const nlohmann::json& value) const {
        nlohmann::json json = Read(file);
        json[nlohmann::json::json_pointer(pointer)] = value;
        Write(file, json);
    }
    // Removes the key or array element at a JSON pointer.
    void Remove(const std::string& file, const std::string& pointer) const {
        nlohmann::json json = Read(file);
        const nlohmann::json::json_pointer at(pointer);
        nlohmann::json& parent = json[at.parent_pointer()];
        if (parent.is_array()) {
            parent.erase(static_cast<std::size_t>(std::stoul(at.back())));
        } else {
            parent.erase(at.back());
        }
        Write(file, json);
    }
    void Delete(const std::string& file) const { std::filesystem::remove(Root() / file); }

private:
    std::filesystem::path _base;
    std::filesystem::path _previous;
};

}  // namespace Tessel::Pellow::Testing
