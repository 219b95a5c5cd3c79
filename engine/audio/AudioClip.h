// A sound decoded into memory: 16-bit PCM, mono or stereo, from an OGG Vorbis file.
//
// What it does: decodes the whole file once (stb_vorbis), so a clip can be played any number of
// times, by several players at once, and survives a device restart. It uploads itself to an OpenAL
// buffer on first play; a clip loaded from the asset root then lets its samples go (the device holds
// them) and decodes its file again should a restarted device need them. Loaded while the output is
// silent, it keeps no samples at all (the file is still decoded once, so a damaged one is found at
// load). It does not stream: long music costs its decoded size.
//
// Usage:
//   std::string error;
//   Engine::AudioClipPtr music = Engine::AudioClip::Load("audio/music.ogg", &error);  // asset root
//   if (!music) problems.push_back(error);      // "audio/music.ogg: not a playable OGG Vorbis file (...)"
//   player.SetClip(music);
//
// Errors: a failed load returns null and describes the failure, naming the file, in `*error` when
// given, in an error log line otherwise. Clips are shared (`AudioClipPtr`): a player keeps the clips
// it plays alive. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip;

// The checksum of one Ogg page (CRC-32, polynomial 0x04c11db7, with the page's own checksum field
// counted as zero), as the page header carries it.
std::uint32_t OggPageCrc(std::span<const std::uint8_t> page);

using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // Decodes OGG Vorbis bytes; `name` (usually the asset path) is what error messages call the file.
    static AudioClipPtr Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                               std::string* error = nullptr);
    // Reads `relativePath` inside the asset root (see AssetRoot) and decodes it.
    static AudioClipPtr Load(std::string_view relativePath, std::string* error = nullptr);
    // Reads a file anywhere: tools and tests; the game goes through Load.
    static AudioClipPtr LoadFile(const std::filesystem::path& path, std::string* error = nullptr);
    // Wraps interleaved PCM that is already in memory (generated sounds). Channels must be 1 or 2.
    static AudioClipPtr FromSamples(std::vector<std::int16_t> interleaved, int channels, int sampleRate,
                                    const std::string& name, std::string* error = nullptr);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    int FrameCount() const { return _frames; }
    // Duration in seconds.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(_sampleRate); }
    // Empty once a clip from the asset root is on a device, or when it was loaded on a silent output.
    std::span<const std::int16_t> Samples() const { return _samples; }

    // The OpenAL buffer holding the samples on the current device, made on first use; 0 when silent.
    unsigned Buffer() const;

private:
    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate, std::string name);

    mutable std::vector<std::int16_t> _samples;
    int _frames;
    mutable std::string _file;  // inside the asset root; set by Load, empty for other clips
    int _channels;
    int _sampleRate;
    std::string _name;
    mutable unsigned _buffer = 0;
    mutable std::uint32_t _bufferGeneration = 0;
};

}  // namespace Engine
