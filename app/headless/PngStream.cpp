/*
 * Encodes RGBA rows into a PNG as they arrive. Open writes the signature and header, WriteRow
 * filters one row against the row before it and feeds it to a zlib stream, and Finish ends that
 * stream and moves the part file into place. Compressed bytes collect in one buffer that carries
 * over between rows and leaves as IDAT chunks. After a failure the stream refuses rows until Open
 * is called again.
 */
#include "app/headless/PngStream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace Tessel::Pellow::App {
namespace {

// Compressed bytes gathered before they go out as one IDAT chunk.
constexpr std::size_t ChunkBytes = std::size_t{64} * 1024;
constexpr int BytesPerPixel = 4;
constexpr int FilterCount = 5;  // none, sub, up, average, Paeth

// PNG stores its integers big-endian: 300 becomes 0, 0, 1, 44.
void PutU32(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// Picks the neighbour nearest to left + up - upLeft, ties going to left, then up; decoders make
// the same choice, so the order is fixed. Left 10, up 20 and upLeft 12 estimate 18, at distances
// 8, 2 and 6, so up wins.
int Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

}  // namespace

// Ready is set only after deflateInit succeeds, so deflateEnd never runs on a stream that was not
// set up.
struct PngStream::Deflater {
    z_stream Stream{};
    bool Ready = false;
    ~Deflater() {
        if (Ready) deflateEnd(&Stream);
    }
};

PngStream::PngStream() = default;

PngStream::~PngStream() {
    Abandon();
}

// After a successful Finish the file pointer is null, so the destructor's call here leaves the
// finished picture alone.
void PngStream::Abandon() {
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
        std::error_code ec;
        std::filesystem::remove(_partPath, ec);
    }
    _deflater.reset();
    _failed = true;
}

bool PngStream::Open(const std::string& path, int width, int height) {
    Abandon();
    _failed = false;
    _path = path;
    _partPath = path + ".part";
    _width = width;
    _height = height;
    _rows = 0;
    // The upper bound keeps width * 4 + 1, a row with its filter byte, within an int.
    if (width <= 0 || height <= 0 || width > (INT_MAX - 1) / BytesPerPixel) {
        _failed = true;
        return false;
    }
    _file = std::fopen(_partPath.c_str(), "wb");
    if (!_file) {
        _failed = true;
        return false;
    }
    _deflater = std::make_unique<Deflater>();
    if (deflateInit(&_deflater->Stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        Abandon();
        return false;
    }
    _deflater->Ready = true;
    const std::size_t stride = static_cast<std::size_t>(width) * BytesPerPixel;
    // PNG filters treat the row above the first one as zeros.
    _previous.assign(stride, 0);
    _filtered.assign(FilterCount * (stride + 1), 0);
    _out.resize(ChunkBytes);
    _outUsed = 0;

    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::fwrite(Signature, 1, sizeof Signature, _file) != sizeof Signature) {
        Abandon();
        return false;
    }
    uint8_t header[13];
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;   // bits per channel
    header[9] = 6;   // RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // per-row filters
    header[12] = 0;  // not interlaced
    return WriteChunk("IHDR", header);
}

bool PngStream::WriteRow(std::span<const uint8_t> rgba) {
    const std::size_t stride = static_cast<std::size_t>(_width) * BytesPerPixel;
    // A surplus row or one of the wrong length discards the whole picture, not just this call.
    if (_failed || _rows >= _height || rgba.size() != stride) {
        Abandon();
        return false;
    }
    // Each filter is tried and the one whose bytes, read as signed, sum smallest is kept: the usual
    // guess at what compresses best.
    const uint8_t* row = rgba.data();
    const uint8_t* up = _previous.data();
    std::size_t best = 0;
    uint64_t bestCost = UINT64_MAX;
    for (std::size_t filter = 0; filter < FilterCount; ++filter) {
        uint8_t* out = _filtered.data() + filter * (stride + 1);
        out[0] = static_cast<uint8_t>(filter);
        uint64_t cost = 0;
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbour is the same channel one pixel back, hence four bytes; left of the
            // first pixel it counts as zero.
            const int left = i >= BytesPerPixel ? row[i - BytesPerPixel] : 0;
            const int upLeft = i >= BytesPerPixel ? up[i - BytesPerPixel] : 0;
            int predicted = 0;
            switch (filter) {
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up[i];
                    break;
                case 3:
                    predicted = (left + up[i]) / 2;
                    break;
                case 4:
                    predicted = Paeth(left, up[i], upLeft);
                    break;
                default:
                    break;
            }
            // Wraps modulo 256, which the decoder undoes: 3 - 250 = -247 is stored as 9. In the
            // cost, a stored 255 reads as -1 and adds 1.
            const auto value = static_cast<uint8_t>(row[i] - predicted);
            out[i + 1] = value;
            cost += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(value))));
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = filter;
        }
    }
    // The raw pixels are kept, not the filtered ones, because a decoder predicts from rows it has
    // already restored.
    std::copy(row, row + stride, _previous.begin());
    ++_rows;
    return Compress(std::span(_filtered.data() + best * (stride + 1), stride + 1), false);
}

bool PngStream::Compress(std::span<const uint8_t> data, bool last) {
    if (_failed) return false;
    z_stream& z = _deflater->Stream;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    for (;;) {
        z.next_out = _out.data() + _outUsed;
        z.avail_out = static_cast<uInt>(ChunkBytes - _outUsed);
        const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) {
            Abandon();
            return false;
        }
        _outUsed = ChunkBytes - z.avail_out;
        // A row is done once zlib has taken all its input, though output may still wait inside
        // zlib; the last call must go on until Z_STREAM_END.
        const bool done = last ? result == Z_STREAM_END : z.avail_in == 0;
        // A full buffer goes out at once so that deflate has space in the next round; a partly
        // filled one goes out only at the end.
        if (_outUsed == ChunkBytes || (done && last && _outUsed > 0)) {
            if (!WriteChunk("IDAT", std::span(_out.data(), _outUsed))) return false;
            _outUsed = 0;
        }
        if (done) return true;
    }
}

bool PngStream::WriteChunk(const char type[4], std::span<const uint8_t> data) {
    if (!_file) return false;
    uint8_t length[4];
    PutU32(length, static_cast<uint32_t>(data.size()));
    // The checksum covers the chunk's type and data but not its length.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    uint8_t check[4];
    PutU32(check, static_cast<uint32_t>(crc));
    const bool written = std::fwrite(length, 1, 4, _file) == 4 && std::fwrite(type, 1, 4, _file) == 4 &&
                         (data.empty() || std::fwrite(data.data(), 1, data.size(), _file) == data.size()) &&
                         std::fwrite(check, 1, 4, _file) == 4;
    if (!written) Abandon();
    return written;
}

bool PngStream::Finish() {
    if (_failed || !_file || _rows != _height) {
        Abandon();
        return false;
    }
    if (!Compress({}, true) || !WriteChunk("IEND", {})) return false;
    _deflater.reset();
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    std::error_code ec;
    // The rename waits for fclose to succeed, because closing flushes the last buffered bytes and
    // can still fail, as on a full disk.
    if (closed) std::filesystem::rename(_partPath, _path, ec);
    if (!closed || ec) {
        std::filesystem::remove(_partPath, ec);
        _failed = true;
        return false;
    }
    _failed = true;  // finished: a new picture needs Open again
    return true;
}

}  // namespace Tessel::Pellow::App
