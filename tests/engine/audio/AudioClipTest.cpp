/*
 * Checks clip decoding from both sides: good fixtures must come out with the expected format and
 * loudness, and bad input must be refused with a message that starts with the clip's name. The bad
 * inputs are mostly built by editing a good fixture in memory, so each case breaks one thing in an
 * otherwise valid file. An edit meant to get past the page checksum has to be followed by
 * resealing that page. Errors have two routes, the caller's string or the log, and the last test
 * checks that a failure takes just one of them.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

const std::string FixtureDir = PELLOW_SOURCE_DIR "/tests/fixtures/audio/";

// A file that can't be opened gives an empty vector, not a failure here.
std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(FixtureDir + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Samples are interleaved, so channel 1 of a stereo clip is read at indexes 1, 3, 5 and so on.
// With no samples the result is 0.
double Rms(std::span<const std::int16_t> samples, int channels, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += channels, ++n)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Ogg pages carry a CRC-32 (polynomial 0x04c11db7, checksum field read as zero); an edited page
// needs a fresh one or the damage is caught by the checksum instead of the check under test.
void ResealPage(std::vector<std::uint8_t>& file, std::size_t page) {
    // Byte 26 holds the number of segments and the table after it their lengths, so the page is 27
    // bytes plus the table plus the sum of its entries.
    const std::size_t segments = file[page + 26];
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i)
        size += file[page + 27 + i];
    for (int i = 22; i < 26; ++i)
        file[page + i] = 0;
    std::uint32_t crc = 0;
    // The sum runs over header and body, top bit first, from zero and with no final inversion; the
    // common reflected CRC-32 would give another value.
    for (std::size_t i = page; i < page + size; ++i) {
        crc ^= std::uint32_t(file[i]) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    // Stored lowest byte first.
    for (int i = 0; i < 4; ++i)
        file[page + 22 + i] = std::uint8_t(crc >> (8 * i));
}

// The comment header follows the one-packet first page; its comment count sits after the vendor.
std::vector<std::uint8_t> WithHugeCommentCount(std::vector<std::uint8_t> file) {
    // This works only while the first page has a single segment: with one of 30 bytes the second
    // page starts at 27 + 1 + 30 = 58.
    const std::size_t page = 27 + file[26] + file[27];
    const std::size_t packet = page + 27 + file[page + 26];
    const std::size_t vendorLength = file[packet + 7] | file[packet + 8] << 8;
    // Skips the type byte and "vorbis" (7 bytes), the 4-byte vendor length and the vendor text.
    const std::size_t count = packet + 11 + vendorLength;
    for (int i = 0; i < 4; ++i)
        file[count + i] = 0x5a;
    ResealPage(file, page);
    return file;
}

}  // namespace

// The fixtures are sines at a quarter of full scale, so a correct decode has a known level;
// garbage or byte-swapped samples would not.
TEST(AudioClip, DecodesMonoAndStereoFixturesToTheirTone) {
    // The RMS of a sine is its peak over the square root of two: 8191.75 / 1.414 is about 5792,
    // and the checks allow 5% either way.
    const double expectedRms = 0.25 * 32767 / std::sqrt(2.0);

    auto mono = Engine::AudioClip::LoadFile(FixtureDir + "loop_440.ogg");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->Channels(), 1);
    EXPECT_EQ(mono->SampleRate(), 22050);
    EXPECT_EQ(mono->FrameCount(), 11025);
    EXPECT_NEAR(mono->Length(), 0.5f, 1e-4f);
    EXPECT_NEAR(Rms(mono->Samples(), 1, 0), expectedRms, expectedRms * 0.05);

    auto stereo = Engine::AudioClip::Decode(ReadFixture("shot_660_stereo.ogg"), "audio/shot.ogg");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->FrameCount(), 5512);
    EXPECT_EQ(stereo->Name(), "audio/shot.ogg");
    EXPECT_NEAR(Rms(stereo->Samples(), 2, 0), expectedRms, expectedRms * 0.05);
    EXPECT_NEAR(Rms(stereo->Samples(), 2, 1), expectedRms, expectedRms * 0.05);
}

TEST(AudioClip, BadBytesGiveAMessageNamingTheFile) {
    const std::vector<std::uint8_t> good = ReadFixture("loop_440.ogg");
    ASSERT_GT(good.size(), 200u);
    std::vector<std::uint8_t> garbage(512);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<std::uint8_t> damagedSetup = good;
    for (std::size_t i = 120; i < 400; ++i)
        damagedSetup[i] ^= 0x5a;

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not ogg at all", garbage},
        {"cut inside the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 200)},
        {"damaged setup header", damagedSetup},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 100)},
        // Checksums intact: the decoder itself would follow the count out of the header and crash.
        {"comment count beyond its header", WithHugeCommentCount(good)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Engine::AudioClip::Decode(c.bytes, "audio/bad.ogg", &error));
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("audio/bad.ogg: ", 0), 0u) << error;
    }
}

TEST(AudioClip, FileErrorsAreLoggedWhenNotCollected) {
    Engine::LogCapture capture;
    EXPECT_FALSE(Engine::AudioClip::LoadFile(FixtureDir + "missing.ogg"));
    EXPECT_EQ(capture.Count("missing.ogg: file not found"), 1);

    std::string error;
    EXPECT_FALSE(Engine::AudioClip::FromSamples({1, 2, 3}, 2, 22050, "odd", &error));
    EXPECT_EQ(error, "odd: needs a whole number of frames and at least one");
    // Six samples make two whole frames of three channels, so only the channel count can be the
    // reason for refusal.
    EXPECT_FALSE(Engine::AudioClip::FromSamples({0, 0, 0, 0, 0, 0}, 3, 22050, "surround", &error));
    EXPECT_NE(error.find("only mono and stereo"), std::string::npos);
    // Still the one line from the missing file: errors handed to the caller's string are not
    // logged as well.
    EXPECT_EQ(capture.Lines().size(), 1u);
}
