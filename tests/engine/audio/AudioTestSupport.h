// Helpers shared by the audio tests: a working output with no sound card, and generated tones.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

}  // namespace AudioTest
