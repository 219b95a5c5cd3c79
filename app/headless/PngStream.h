// Writes an RGBA8 PNG one row at a time, so a picture never needs a whole copy of itself in memory:
// the headless camera reads the frame back a strip at a time and hands each row over as it comes.
// Memory stays at two rows and the compressor's state (about 300 KB) whatever the picture's size.
//
// Usage:
//   PngStream png;
//   if (!png.Open("out/level-1.png", width, height)) ...;  // the folder must exist
//   for (each row, top first) png.WriteRow(row);             // width * 4 bytes
//   if (!png.Finish()) ...;                                  // the picture is on disk only now
//
// The rows go to "<path>.part", which Finish renames over `path`: a failed or unfinished picture
// (a write error, too few rows, a stream dropped before Finish) leaves no file behind, and an older
// picture of the same name stays as it was. Every call returns false once something failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Tessel::Pellow::App {

class PngStream {
public:
    PngStream();
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    bool Open(const std::string& path, int width, int height);
    // One row of `width` RGBA pixels; rows come top first.
    bool WriteRow(std::span<const uint8_t> rgba);
    // Ends the picture once all its rows are in and puts it in place.
    bool Finish();

private:
    struct Deflater;

    bool WriteChunk(const char type[4], std::span<const uint8_t> data);
    bool Compress(std::span<const uint8_t> data, bool last);
    void Abandon();

    std::string _path;
    std::string _partPath;
    std::FILE* _file = nullptr;
    std::unique_ptr<Deflater> _deflater;
    int _width = 0;
    int _height = 0;
    int _rows = 0;
    bool _failed = false;
    std::vector<uint8_t> _previous;  // the last row's pixels, for the filters that look up
    std::vector<uint8_t> _filtered;  // filter type byte + row, one candidate per filter
    std::vector<uint8_t> _out;       // compressed bytes waiting to become an IDAT chunk
    std::size_t _outUsed = 0;
};

}  // namespace Tessel::Pellow::App
