// The fuzz targets: one entry function per reader of outside bytes. Each libFuzzer program calls one of
// them; the replay test runs every one over its corpus folder in the normal (gcc) build, so the inputs
// found by fuzzing keep being checked without clang.
//
// Every entry takes arbitrary bytes, must never crash, hang or leak, and returns 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Tessel::Fuzz {

struct Target {
    std::string_view Name;  // also the corpus folder: tests/fuzz/corpus/<Name>
    int (*Run)(const std::uint8_t* data, std::size_t size);
};

// config, prefab, gltf, png, ogg, ttf, font.
std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

// Once per process before the first input: silences the log, points the asset root at a private
// copy of the shipped assets (the configuration target writes into it) and registers components.
void Setup();

}  // namespace Tessel::Fuzz
