// Helpers shared by the audio tests: a working output with no sound card, generated tones, and an
// output that writes its mix to a WAV file for tests that listen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace AudioTest {

// OpenAL Soft's null driver mixes in real time and discards the result, so sources really play
// and finish. The driver list is read once per process, so every test asks for the same one.
inline bool OpenNullDevice() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    return Engine::AudioDevice::Open();
}

inline Engine::AudioClipPtr Tone(float seconds, float frequency = 440.f, int rate = 22050) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(6.2831853 * frequency * double(i) / rate));
    return Engine::AudioClip::FromSamples(std::move(samples), 1, rate, "tone");
}

// Sends the mix of this process to `wavPath` as 16-bit mono at `rate` through OpenAL Soft's `wave`
// driver. OpenAL Soft reads its settings once per process, so this must come before the first AL
// call: tests run the playing half in a fresh copy of the test program (a threadsafe death test).
inline void UseWaveDriver(const std::string& wavPath, const std::string& confPath, int rate) {
    std::ofstream(confPath) << "drivers = wave\nchannels = mono\nfrequency = " << rate
                            << "\nsample-type = int16\ndither = false\n[wave]\nfile = " << wavPath << "\n";
    setenv("ALSOFT_CONF", confPath.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

// The 16-bit samples of a WAV file, empty if it is none.
inline std::vector<std::int16_t> ReadWaveSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return samples;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, b.data() + at + 4, 4);  // little-endian, as is the host
        const std::size_t body = at + 8;
        if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // A writer killed before closing leaves the size unset; the rest of the file is the data.
            const std::size_t bytes = (size == 0 || body + size > b.size()) ? b.size() - body : size;
            samples.resize(bytes / 2);
            std::memcpy(samples.data(), b.data() + body, samples.size() * 2);
            return samples;
        }
        at = body + size + (size & 1);
    }
    return samples;
}

// Root mean square as a fraction of full scale.
inline double Rms(std::span<const std::int16_t> samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (const std::int16_t s : samples)
        sum += double(s) * double(s);
    return std::sqrt(sum / double(samples.size())) / 32768.0;
}

}  // namespace AudioTest
