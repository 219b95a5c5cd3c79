#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/FileRead.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"

#if PELLOW_HAS_AL
#include <AL/al.h>
#endif

// The decoder is a single-file library: this is the one translation unit that compiles its body.
// It is third-party code, so its warnings are not ours to fix.
//
// stb_vorbis 1.22 trusts the lengths in the comment header and crashes on damaged ones, so
// CheckOggStream below rejects such streams before the decoder sees them.
#define STB_VORBIS_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace Engine {
namespace {

// The largest decoder arena tried: far above what a clip's set-up needs.
constexpr int MaxDecoderArena = 64 << 20;

AudioClipPtr Fail(const std::string& message, std::string* error) {
    if (error)
        *error = message;
    else
        Log::Error(message);
    return nullptr;
}

std::string VorbisReason(int code) {
    switch (code) {
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page:
            return "no Ogg stream at the start";
        case VORBIS_unexpected_eof:
            return "the file ends too early";
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream:
        case VORBIS_invalid_stream_structure_version:
        case VORBIS_continued_packet_flag_invalid:
        case VORBIS_incorrect_stream_serial_number:
        case VORBIS_bad_packet_type:
            return "damaged Vorbis stream";
        case VORBIS_too_many_channels:
            return "too many channels";
        case VORBIS_feature_not_supported:
            return "uses a Vorbis feature the decoder lacks";
        case VORBIS_outofmem:
            return "out of memory";
        default:
            return "decoder error " + std::to_string(code);
    }
}

std::uint32_t ReadLe32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Vorbis packs its header fields least significant bit first.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
    // False once a read would pass the end of the packet.
    bool Read(int bits, std::uint32_t& out) {
        out = 0;
        if (_bit + std::uint64_t(bits) > _bytes.size() * 8ull) return false;
        for (int i = 0; i < bits; ++i, ++_bit)
            out |= std::uint32_t((_bytes[_bit / 8] >> (_bit % 8)) & 1u) << i;
        return true;
    }
    bool Skip(std::uint64_t bits) {
        if (bits > _bytes.size() * 8ull - _bit) return false;
        _bit += bits;
        return true;
    }

private:
    std::span<const std::uint8_t> _bytes;
    std::uint64_t _bit = 0;
};

int BitsFor(std::uint32_t n) {
    int bits = 0;
    while (n)
        ++bits, n >>= 1;
    return bits;
}

// The decoder works out a lattice codebook's value count with float powers that it casts to int
// unchecked, so a codebook of many dimensions overflows the cast; codeword lengths near 32 bits
// overflow its masks. Walks the set-up header's
// codebooks and refuses one whose count would not fit; false also for a codebook cut off or out of
// sync.
bool SetupCodebooksFit(std::span<const std::uint8_t> setup) {
    if (setup.size() < 7 || setup[0] != 5) return false;
    BitReader bits(setup.subspan(7));
    std::uint32_t count = 0;
    if (!bits.Read(8, count)) return false;
    for (std::uint32_t book = 0; book <= count; ++book) {
        std::uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
        if (!bits.Read(24, sync) || sync != 0x564342u || !bits.Read(16, dimensions) ||
            !bits.Read(24, entries) || !bits.Read(1, ordered))
            return false;
        if (dimensions == 0 && entries != 0) return false;
        // Codewords of 31 or 32 bits overflow the decoder's mask arithmetic; real encoders stay far below.
        constexpr std::uint32_t MaxCodewordBits = 30;
        std::uint32_t value = 0;
        if (ordered) {
            if (!bits.Read(5, value)) return false;
            for (std::uint32_t entry = 0, length = value + 1; entry < entries; ++length) {
                if (length > MaxCodewordBits) return false;
                if (!bits.Read(BitsFor(entries - entry), value) || value > entries - entry) return false;
                entry += value;
            }
        } else {
            std::uint32_t sparse = 0;
            if (!bits.Read(1, sparse)) return false;
            for (std::uint32_t entry = 0; entry < entries; ++entry) {
                std::uint32_t present = 1;
                if (sparse && !bits.Read(1, present)) return false;
                if (present && (!bits.Read(5, value) || value + 1 > MaxCodewordBits)) return false;
            }
        }
        std::uint32_t lookup = 0;
        if (!bits.Read(4, lookup) || lookup > 2) return false;
        if (lookup == 0) continue;
        std::uint32_t valueBits = 0, sequence = 0;
        if (!bits.Skip(64) || !bits.Read(4, valueBits) || !bits.Read(1, sequence)) return false;
        std::uint64_t values = std::uint64_t(entries) * dimensions;
        if (lookup == 1) {
            // The decoder's own expressions, each checked before the cast it would make.
            constexpr double IntLimit = 2147483647.0;
            const double root = std::floor(std::exp(
                static_cast<float>(std::log(static_cast<float>(entries))) / static_cast<float>(dimensions)));
            if (!(root >= 0.0 && root < IntLimit)) return false;
            const double dims = dimensions;
            int r = static_cast<int>(root);
            const double up = std::floor(std::pow(static_cast<float>(r) + 1.f, dims));
            if (!(up < IntLimit)) return false;
            if (static_cast<int>(up) <= static_cast<int>(entries)) ++r;
            if (std::pow(static_cast<float>(r) + 1.f, dims) <= entries)
                return false;  // the decoder refuses it
            const double down = std::floor(std::pow(static_cast<float>(r), dims));
            if (!(down < IntLimit)) return false;
            if (static_cast<int>(down) > static_cast<int>(entries)) return false;
            values = static_cast<std::uint64_t>(r);
        }
        if (!bits.Skip(values * (valueBits + 1))) return false;
    }
    return true;
}

// The decoder follows the lengths inside a stream without checking them, so a damaged file could
// crash it. Every Ogg page carries a checksum: verifying them all rejects damaged and cut-off files,
// and the comment header, whose lengths the decoder trusts most, is checked against its own size.
// Returns the reason when the stream is unfit, empty when it may be decoded.
std::string CheckOggStream(std::span<const std::uint8_t> b) {
    constexpr std::size_t HeaderSize = 27;
    std::vector<std::uint8_t> packet;
    int packetIndex = 0;
    std::uint32_t serial = 0;
    std::vector<std::uint8_t> setup;
    bool setupSeen = false;
    for (std::size_t at = 0; at < b.size();) {
        if (b.size() - at < HeaderSize) return "the file ends too early";
        if (b[at] != 'O' || b[at + 1] != 'g' || b[at + 2] != 'g' || b[at + 3] != 'S')
            return at == 0 ? "no Ogg stream at the start" : "damaged Ogg page";
        const std::size_t segments = b[at + 26];
        if (b.size() - at < HeaderSize + segments) return "the file ends too early";
        std::size_t bodySize = 0;
        for (std::size_t i = 0; i < segments; ++i)
            bodySize += b[at + HeaderSize + i];
        const std::size_t pageSize = HeaderSize + segments + bodySize;
        if (b.size() - at < pageSize) return "the file ends too early";
        const auto page = b.subspan(at, pageSize);
        if (OggPageCrc(page) != ReadLe32(page, 22)) return "damaged Ogg page (checksum)";
        if (at == 0) serial = ReadLe32(page, 14);

        // Gather the first stream's second and third packets: the comment and set-up headers.
        if (!setupSeen && ReadLe32(page, 14) == serial) {
            std::size_t offset = HeaderSize + segments;
            for (std::size_t i = 0; i < segments && !setupSeen; ++i) {
                const std::size_t lace = page[HeaderSize + i];
                if (packetIndex == 1 || packetIndex == 2) {
                    std::vector<std::uint8_t>& into = packetIndex == 1 ? packet : setup;
                    into.insert(into.end(), page.begin() + long(offset), page.begin() + long(offset + lace));
                }
                offset += lace;
                if (lace < 255) {
                    setupSeen = packetIndex == 2;
                    ++packetIndex;
                }
            }
        }
        at += pageSize;
    }
    if (!setupSeen) return "the file ends too early";
    if (!SetupCodebooksFit(setup)) return "damaged Vorbis set-up header";

    // type 3, "vorbis", vendor length + vendor, count, then each comment as length + text, framing.
    const std::span<const std::uint8_t> c = packet;
    std::size_t pos = 7;
    auto take = [&](std::size_t& out) {
        if (c.size() < pos + 4) return false;
        out = ReadLe32(c, pos);
        pos += 4;
        return true;
    };
    std::size_t length = 0, count = 0;
    if (c.size() < pos || c[0] != 3 || !take(length) || c.size() - pos < length)
        return "damaged Vorbis stream";
    pos += length;
    if (!take(count) || count > (c.size() - pos) / 4) return "damaged Vorbis stream";
    for (std::size_t i = 0; i < count; ++i) {
        if (!take(length) || c.size() - pos < length) return "damaged Vorbis stream";
        pos += length;
    }
    return pos < c.size() ? "" : "damaged Vorbis stream";
}

}  // namespace

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate, std::string name)
    : _samples(std::move(samples)),
      _frames(static_cast<int>(_samples.size()) / channels),
      _channels(channels),
      _sampleRate(sampleRate),
      _name(std::move(name)) {}

AudioClip::~AudioClip() {
#if PELLOW_HAS_AL
    // A buffer from an earlier device died with it; deleting its name now could hit a new buffer.
    if (_buffer != 0 && AudioDevice::Active() && _bufferGeneration == AudioDevice::Generation())
        alDeleteBuffers(1, &_buffer);
#endif
}

AudioClipPtr AudioClip::Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                               std::string* error) {
    const std::string prefix = name + ": not a playable OGG Vorbis file (";
    if (bytes.empty()) return Fail(prefix + "the file is empty)", error);
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Fail(prefix + "too large)", error);

    if (const std::string unfit = CheckOggStream(bytes); !unfit.empty())
        return Fail(prefix + unfit + ")", error);
    // The decoder allocates from an arena of ours: on a damaged stream it gives up halfway through its
    // set-up and would leak what it had allocated itself. A stream that needs more than an arena
    // holds is opened again with a larger one.
    int code = 0;
    stb_vorbis* vorbis = nullptr;
    std::unique_ptr<char[]> arena;
    for (int arenaSize = 1 << 20; arenaSize <= MaxDecoderArena; arenaSize *= 4) {
        arena.reset(new char[static_cast<std::size_t>(arenaSize)]);
        const stb_vorbis_alloc alloc{arena.get(), arenaSize};
        vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc);
        if (vorbis || code != VORBIS_outofmem) break;
    }
    if (!vorbis) return Fail(prefix + VorbisReason(code) + ")", error);

    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int sampleRate = static_cast<int>(info.sample_rate);
    if (channels < 1 || channels > 2) {
        stb_vorbis_close(vorbis);
        return Fail(name + ": has " + std::to_string(channels) +
                        " channels; only mono and stereo clips can be played",
                    error);
    }

    std::vector<std::int16_t> samples;
    const unsigned int expectedFrames = stb_vorbis_stream_length_in_samples(vorbis);
    // The length comes from the last page's header; a damaged one must not reserve gigabytes.
    const std::size_t plausibleSamples = bytes.size() * 64;
    samples.reserve(std::min(static_cast<std::size_t>(expectedFrames) * channels, plausibleSamples));
    constexpr int ChunkFrames = 4096;
    // Decoded as floats and converted here: the decoder's own 16-bit conversion overflows on the wild
    // values a damaged stream decodes to.
    std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames) * channels);
    for (;;) {
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * channels; ++i) {
            const float scaled = chunk[i] * 32768.f;
            // NaN fails both comparisons and becomes silence.
            const float clamped = scaled >= 32767.f    ? 32767.f
                                  : scaled >= -32768.f ? scaled
                                                       : (scaled < 0.f ? -32768.f : 0.f);
            samples.push_back(static_cast<std::int16_t>(std::nearbyint(clamped)));
        }
    }
    const int lateError = stb_vorbis_get_error(vorbis);
    stb_vorbis_close(vorbis);
    if (lateError != VORBIS__no_error && lateError != VORBIS_need_more_data && samples.empty())
        return Fail(prefix + VorbisReason(lateError) + ")", error);
    if (samples.empty()) return Fail(prefix + "it holds no sound)", error);
    return FromSamples(std::move(samples), channels, sampleRate, name, error);
}

AudioClipPtr AudioClip::Load(std::string_view relativePath, std::string* error) {
    std::string readError;
    const auto bytes = AssetRoot::ReadBytes(relativePath, &readError);
    if (!bytes) return Fail(std::string(relativePath) + ": " + readError, error);
    AudioClipPtr clip = Decode(*bytes, std::string(relativePath), error);
    if (!clip) return clip;
    clip->_file = std::string(relativePath);
    // On a silent output nothing plays it: the clip keeps its length, and should a device open
    // later, it decodes its file again for that device as after a restart.
    if (AudioDevice::Silent()) std::vector<std::int16_t>().swap(clip->_samples);
    return clip;
}

AudioClipPtr AudioClip::LoadFile(const std::filesystem::path& path, std::string* error) {
    std::string readError;
    const auto bytes = ReadRegularFile(path, &readError);
    if (!bytes) return Fail(path.string() + ": " + readError, error);
    return Decode(*bytes, path.string(), error);
}

AudioClipPtr AudioClip::FromSamples(std::vector<std::int16_t> interleaved, int channels, int sampleRate,
                                    const std::string& name, std::string* error) {
    if (channels < 1 || channels > 2)
        return Fail(name + ": has " + std::to_string(channels) +
                        " channels; only mono and stereo clips can be played",
                    error);
    if (sampleRate <= 0)
        return Fail(name + ": sample rate " + std::to_string(sampleRate) + " is invalid", error);
    if (interleaved.empty() || interleaved.size() % static_cast<std::size_t>(channels) != 0)
        return Fail(name + ": needs a whole number of frames and at least one", error);
    if (interleaved.size() > static_cast<std::size_t>(INT_MAX) / sizeof(std::int16_t))
        return Fail(name + ": is too long to play", error);
    return AudioClipPtr(new AudioClip(std::move(interleaved), channels, sampleRate, name));
}

unsigned AudioClip::Buffer() const {
#if PELLOW_HAS_AL
    if (!AudioDevice::Active()) return 0;
    if (_bufferGeneration == AudioDevice::Generation()) return _buffer;
    // One attempt per device: a clip that failed to upload stays silent instead of logging each play.
    _bufferGeneration = AudioDevice::Generation();
    _buffer = 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("audio: no buffer for ", _name, "; it stays silent");
        return 0;
    }
    if (_samples.empty() && !_file.empty()) {
        // Uploaded to an earlier device and let go: decoded again from the same file.
        std::string error;
        const AudioClipPtr again = Load(_file, &error);
        if (!again || again->_channels != _channels || again->_sampleRate != _sampleRate) {
            alDeleteBuffers(1, &buffer);
            Log::Error("audio: ", _name, " could not be read again (",
                       error.empty() ? "the file changed" : error, "); it stays silent");
            return 0;
        }
        _samples = std::move(again->_samples);
    }
    const ALenum format = _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, _samples.data(),
                 static_cast<ALsizei>(_samples.size() * sizeof(std::int16_t)), _sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        Log::Error("audio: ", _name, " could not be uploaded; it stays silent");
        return 0;
    }
    _buffer = buffer;
    // The device keeps its own copy; one from a file can be decoded again for another device.
    if (!_file.empty()) std::vector<std::int16_t>().swap(_samples);
    return _buffer;
#else
    return 0;
#endif
}

std::uint32_t OggPageCrc(std::span<const std::uint8_t> page) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zero
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

}  // namespace Engine
