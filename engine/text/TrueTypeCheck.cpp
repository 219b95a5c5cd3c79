/*
 * Walks the bytes of a font and returns the first fault found as a phrase, or an empty string.
 * CheckTrueType runs the directory check first, because FontTables slices the file by the
 * directory's offsets without testing them, and then hands single tables to the checks for cmap,
 * glyphs, kern and GPOS. Each of these works on a span that starts at its own table, so offsets
 * are relative to that span. U16 and U32 do not test bounds; a Fits or size test has to come
 * before them.
 */
#include "engine/text/TrueTypeCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads big-endian, so the bytes 01 02 give 258. Both bytes must lie inside b.
std::uint16_t U16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t U32(Bytes b, std::size_t at) {
    // Each byte is widened to unsigned 32 bits before the shift, so a top byte of 0x80 or more
    // does not pass through a signed int.
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           std::uint32_t(b[at + 3]);
}
// True when [at, at + size) lies inside b.
bool Fits(Bytes b, std::uint64_t at, std::uint64_t size) {
    // Comparing with the remainder avoids the sum at + size, which could wrap; the first test
    // keeps the subtraction from going below zero. A size of 0 at the very end passes, which
    // callers use to test that a subspan may start there.
    return at <= b.size() && size <= b.size() - at;
}

// Composite glyphs nest rarely more than two deep in real fonts.
constexpr int MaxCompositeDepth = 8;
// Outline points one glyph may expand to, composites included.
constexpr std::uint64_t MaxGlyphVertices = 1u << 16;

// Looks tables up by tag in a file that CheckDirectory has accepted; the record reads and the
// subspan rely on that.
struct FontTables {
    Bytes File;
    // The first record of each tag, as the glyph library finds them.
    std::optional<Bytes> Table(const char tag[4]) const {
        const std::uint16_t count = U16(File, 4);
        for (std::uint16_t i = 0; i < count; ++i) {
            // Records of 16 bytes follow a 12-byte header, with the tag first, the table's offset
            // at 8 and its length at 12. Record 2 starts at byte 44.
            const std::size_t record = 12 + 16u * i;
            if (std::memcmp(File.data() + record, tag, 4) == 0)
                return File.subspan(U32(File, record + 8), U32(File, record + 12));
        }
        return std::nullopt;
    }
};

std::string CheckDirectory(Bytes file) {
    if (file.size() < 12) return "too short for a font";
    const std::uint32_t tag = U32(file, 0);
    if (tag == 0x74746366u) return "a font collection; only single TrueType fonts are read";  // "ttcf"
    if (tag == 0x4F54544Fu) return "CFF outlines; only TrueType outlines are read";           // "OTTO"
    if (tag != 0x00010000u && tag != 0x74727565u) return "not a TrueType font";               // 1.0, "true"
    const std::uint16_t count = U16(file, 4);
    if (!Fits(file, 12, 16ull * count)) return "table directory runs past the end of the file";
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + 16u * i;
        if (!Fits(file, U32(file, record + 8), U32(file, record + 12))) {
            std::string name(reinterpret_cast<const char*>(file.data() + record), 4);
            // The tag comes from the file, so bytes outside printable ASCII are replaced before
            // they reach the message.
            for (char& c : name)
                if (c < 0x20 || c > 0x7E) c = '?';
            return "table '" + name + "' runs past the end of the file";
        }
    }
    return {};
}

// The subtable of format 4 (segment mapping), checked for every read the lookup can make.
std::string CheckCmapFormat4(Bytes sub) {
    if (sub.size() < 14) return "cmap subtable cut off";
    const std::uint32_t segCountX2 = U16(sub, 6);
    const std::uint32_t segments = segCountX2 / 2;
    if (segments == 0 || segCountX2 % 2 != 0) return "damaged cmap subtable";
    // Four arrays of 2-byte entries, one entry per segment, plus 2 bytes of padding after the
    // first array. Three segments need 26 bytes after the header.
    if (!Fits(sub, 14, 8ull * segments + 2)) return "cmap subtable runs past its table";
    // The lookup trusts the binary-search fields, so they must be exactly what the count implies.
    std::uint32_t power = 1, log = 0;
    // Finds the largest power of two not above the segment count. For 39 segments that is 32 with
    // log 5, so the three fields must read 64, 5 and 78 - 64 = 14.
    while (power * 2 <= segments)
        power *= 2, ++log;
    if (U16(sub, 8) != 2 * power || U16(sub, 10) != log || U16(sub, 12) != segCountX2 - 2 * power)
        return "damaged cmap search fields";
    // The start codes come after the end codes and the padding; the range offsets come after the
    // start codes and the deltas. With two segments the arrays begin at 14, 20 and 28.
    const std::size_t ends = 14, starts = ends + segCountX2 + 2, rangeOffsets = starts + 2ull * segCountX2;
    for (std::uint32_t s = 0; s < segments; ++s) {
        const std::uint16_t end = U16(sub, ends + 2ull * s), start = U16(sub, starts + 2ull * s);
        const std::size_t at = rangeOffsets + 2ull * s;
        const std::uint16_t rangeOffset = U16(sub, at);
        // A zero range offset means the glyph comes from the delta alone, with no further read,
        // and a segment whose start is above its end matches no character.
        if (rangeOffset == 0 || start > end) continue;
        // The range offset counts from its own position, and the segment's last character reads
        // furthest, so testing that one covers the rest. At position 28, with offset 4 and
        // characters 65 to 67, the last read is at 28 + 4 + 4 = 36.
        if (!Fits(sub, at + rangeOffset + 2ull * (end - start), 2))
            return "cmap glyph ranges run past their table";
    }
    return {};
}

std::string CheckCmap(const FontTables& font) {
    const auto cmap = font.Table("cmap");
    if (!cmap) return "no cmap table";
    if (cmap->size() < 4) return "cmap table cut off";
    const std::uint16_t count = U16(*cmap, 2);
    if (!Fits(*cmap, 4, 8ull * count)) return "cmap table cut off";
    // The glyph library keeps the last Unicode subtable it finds.
    std::optional<std::uint32_t> chosen;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t record = 4 + 8u * i;
        const std::uint16_t platform = U16(*cmap, record), encoding = U16(*cmap, record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = U32(*cmap, record + 4);
    }
    if (!chosen) return "no Unicode character map";
    if (!Fits(*cmap, *chosen, 2)) return "cmap subtable outside its table";
    // The span runs to the end of the cmap table, not to the subtable's declared length. Only the
    // format field is known to fit so far, so each case tests its own header before reading from
    // it.
    const Bytes sub = cmap->subspan(*chosen);
    switch (U16(sub, 0)) {
        case 0:
            if (sub.size() < 6 || U16(sub, 2) > sub.size()) return "cmap subtable runs past its table";
            return {};
        case 4:
            return CheckCmapFormat4(sub);
        case 6:
            if (sub.size() < 10 || !Fits(sub, 10, 2ull * U16(sub, 8)))
                return "cmap subtable runs past its table";
            return {};
        case 12:
        case 13:
            // Both formats have a 16-byte header with a 32-bit group count at 12, then 12 bytes
            // per group. The product is taken in 64 bits because a large count would wrap in 32.
            if (sub.size() < 16 || !Fits(sub, 16, 12ull * U32(sub, 12)))
                return "cmap subtable runs past its table";
            return {};
        default:
            return "unsupported cmap subtable format " + std::to_string(U16(sub, 0));
    }
}

// Visits every glyph depth first through its components and remembers the results. _state and
// _vertices are shared by the whole walk, so a component used by many glyphs is examined once and
// its point bound is reused. Run must validate loca before the first Check, since Offset reads it
// without a test.
class GlyphCheck {
public:
    GlyphCheck(Bytes glyf, Bytes loca, bool longOffsets, std::uint32_t glyphs)
        : _glyf(glyf),
          _loca(loca),
          _long(longOffsets),
          _glyphs(glyphs),
          _state(glyphs, 0),
          _vertices(glyphs, 0) {}

    std::string Run() {
        // There is one entry more than there are glyphs, because a glyph ends where the next entry
        // begins.
        const std::uint64_t entries = std::uint64_t(_glyphs) + 1;
        if (!Fits(_loca, 0, entries * (_long ? 4 : 2)))
            return "loca table shorter than the glyph count needs";
        std::uint64_t previous = 0;
        for (std::uint32_t g = 0; g < entries; ++g) {
            const std::uint64_t offset = Offset(g);
            // Offsets that never decrease and stay within glyf make end - begin in Check a valid
            // length for every glyph.
            if (offset < previous || offset > _glyf.size()) return "loca table points outside the glyf table";
            previous = offset;
        }
        for (std::uint32_t g = 0; g < _glyphs; ++g)
            if (std::string why = Check(g, 0); !why.empty()) return why;
        return {};
    }

private:
    std::uint64_t Offset(std::uint32_t entry) const {
        // The short format stores half the byte offset, so an entry of 100 means byte 200.
        return _long ? U32(_loca, 4ull * entry) : 2ull * U16(_loca, 2ull * entry);
    }

    // Checks glyph g and what it refers to; fills _vertices[g] with a bound on its outline points.
    std::string Check(std::uint32_t g, int depth) {
        if (_state[g] == 2) return {};
        // State 1 means the check of g is still running further up the call stack. If 5 uses 7 and
        // 7 uses 5, the second visit to 5 ends here instead of recursing on.
        if (_state[g] == 1) return "composite glyph " + std::to_string(g) + " contains itself";
        if (depth > MaxCompositeDepth) return "composite glyphs nested too deep";
        const std::uint64_t begin = Offset(g), end = Offset(g + 1);
        // An empty range is a glyph without an outline, such as a space; its point bound stays 0.
        if (begin == end) {
            _state[g] = 2;
            return {};
        }
        const Bytes data = _glyf.subspan(begin, end - begin);
        if (data.size() < 10) return "glyph " + std::to_string(g) + " cut off";
        const auto contours = static_cast<std::int16_t>(U16(data, 0));
        const auto box = [&](std::size_t at) { return static_cast<std::int16_t>(U16(data, at)); };
        // The header holds the contour count at 0, then the minimum x and y at 2 and 4 and the
        // maximum x and y at 6 and 8, all signed.
        if (box(2) > box(6) || box(4) > box(8)) return "glyph " + std::to_string(g) + " has an inverted box";
        _state[g] = 1;
        // A negative contour count marks a composite glyph.
        std::string why = contours >= 0 ? Simple(g, data, contours) : Composite(g, data, depth);
        if (why.empty() && _vertices[g] > MaxGlyphVertices)
            why = "glyph " + std::to_string(g) + " too complex";
        // A failed glyph gets this mark too. The reason passes up through Composite and Run, which
        // stop at the first one, so the mark is not read again.
        _state[g] = 2;
        return why;
    }

    std::string Simple(std::uint32_t g, Bytes data, std::int16_t contours) {
        if (contours == 0) return {};
        std::string cut = "glyph " + std::to_string(g) + " cut off";
        std::size_t at = 10;
        // Room for one 2-byte end point per contour and the 2-byte instruction length after them.
        if (!Fits(data, at, 2ull * contours + 2)) return cut;
        std::int32_t last = -1;
        for (int c = 0; c < contours; ++c) {
            const std::int32_t endPoint = U16(data, at + 2ull * c);
            // Strictly rising end points give each contour at least one point and make the last
            // one the highest point index. Starting from -1 lets the first contour end at point 0.
            if (endPoint <= last) return "glyph " + std::to_string(g) + " has damaged contours";
            last = endPoint;
        }
        at += 2ull * contours;
        const std::size_t instructions = U16(data, at);
        at += 2;
        if (!Fits(data, at, instructions)) return cut;
        at += instructions;
        // End points are 16-bit, so this is at most 65536, which also bounds the allocation below.
        const std::uint32_t points = static_cast<std::uint32_t>(last) + 1;
        // Flags as the glyph library reads them: a repeat count may run past the last point.
        std::vector<std::uint8_t> flags(points);
        std::uint8_t flag = 0, repeat = 0;
        for (std::uint32_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (!Fits(data, at, 1)) return cut;
                flag = data[at++];
                // Bit 3 says that a repeat count follows. A flag with a count of 3 takes two bytes
                // and covers four points: this one and the next three.
                if (flag & 8) {
                    if (!Fits(data, at, 1)) return cut;
                    repeat = data[at++];
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // A contour of one off-curve point makes the outline reader look at the point after it.
        for (int c = 0, start = 0; c < contours; ++c) {
            const int end = U16(data, 10 + 2 * c);
            if (end == start && !(flags[start] & 1))
                return "glyph " + std::to_string(g) + " has a lone off-curve point";
            start = end + 1;
        }
        std::uint64_t coordinates = 0;
        for (const std::uint8_t f : flags) {
            // Bit 1 means a one-byte x; without it, bit 4 means x is unchanged and takes no bytes,
            // and otherwise x takes two. The next line does the same for y with bits 2 and 5. A
            // flag of 0 adds 4 bytes, a flag of 2 + 32 adds 1.
            coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;
            coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        }
        if (!Fits(data, at, coordinates)) return cut;
        // Allows two points per contour beyond the stored ones, so a single triangle counts as 5.
        _vertices[g] = points + 2ull * contours;
        return {};
    }

    std::string Composite(std::uint32_t g, Bytes data, int depth) {
        std::string cut = "composite glyph " + std::to_string(g) + " cut off";
        std::size_t at = 10;
        std::uint64_t vertices = 0;
        for (bool more = true; more;) {
            if (!Fits(data, at, 4)) return cut;
            const std::uint16_t flags = U16(data, at);
            const std::uint16_t component = U16(data, at + 2);
            at += 4;
            // Components placed by matching points are not supported by the glyph library.
            if (!(flags & 2)) return "composite glyph " + std::to_string(g) + " uses point matching";
            // Bit 0 selects two 16-bit placement values over two 8-bit ones. An optional transform
            // follows: one scale, separate x and y scales, or a 2x2 matrix. Flags 1 + 2 + 8 give 4
            // + 2 = 6 bytes.
            std::size_t size = (flags & 1) ? 4 : 2;
            if (flags & (1 << 3))
                size += 2;
            else if (flags & (1 << 6))
                size += 4;
            else if (flags & (1 << 7))
                size += 8;
            if (!Fits(data, at, size)) return cut;
            at += size;
            more = flags & (1 << 5);
            // Must precede Check, which uses the component number as an index into _state.
            if (component >= _glyphs)
                return "composite glyph " + std::to_string(g) + " refers to a missing glyph";
            if (std::string why = Check(component, depth + 1); !why.empty()) return why;
            // Check has filled in the component's bound by now. A component placed twice counts
            // twice, so two placements of 40000 points exceed the limit.
            vertices += _vertices[component];
            if (vertices > MaxGlyphVertices) return "glyph " + std::to_string(g) + " too complex";
        }
        _vertices[g] = vertices;
        return {};
    }

    Bytes _glyf, _loca;
    bool _long;
    std::uint32_t _glyphs;
    std::vector<std::uint8_t> _state;  // 0 unchecked, 1 being checked, 2 checked
    std::vector<std::uint64_t> _vertices;
};

// The largest index a coverage table can give, or nullopt when it is damaged. -1 for an empty or
// unsupported one (the kerning lookup then skips the subtable).
std::optional<std::int64_t> CoverageMax(Bytes coverage) {
    if (!Fits(coverage, 0, 2)) return std::nullopt;
    const std::uint16_t format = U16(coverage, 0);
    if (format != 1 && format != 2) return -1;
    if (!Fits(coverage, 2, 2)) return std::nullopt;
    const std::uint16_t count = U16(coverage, 2);
    if (format == 1) {
        if (!Fits(coverage, 4, 2ull * count)) return std::nullopt;
        return std::int64_t(count) - 1;
    }
    if (!Fits(coverage, 4, 6ull * count)) return std::nullopt;
    std::int64_t most = -1;
    for (std::uint16_t r = 0; r < count; ++r) {
        const std::size_t at = 4 + 6u * r;
        const std::int64_t start = U16(coverage, at), end = U16(coverage, at + 2),
                           index = U16(coverage, at + 4);
        // A range numbers its glyphs upward from its own index: glyphs 10 to 14 with index 3 reach
        // 3 + 14 - 10 = 7. A reversed range matches nothing and is left out.
        if (end >= start) most = std::max(most, index + end - start);
    }
    return most;
}

// The largest class a class definition can give, or nullopt when it is damaged.
std::optional<std::int64_t> ClassMax(Bytes classes) {
    if (!Fits(classes, 0, 2)) return std::nullopt;
    const std::uint16_t format = U16(classes, 0);
    // Class 0 is what a glyph gets when the table does not list it, so the result is never lower.
    std::int64_t most = 0;
    if (format == 1) {
        if (!Fits(classes, 2, 4)) return std::nullopt;
        const std::uint16_t count = U16(classes, 4);
        if (!Fits(classes, 6, 2ull * count)) return std::nullopt;
        for (std::uint16_t i = 0; i < count; ++i)
            most = std::max<std::int64_t>(most, U16(classes, 6 + 2u * i));
    } else if (format == 2) {
        if (!Fits(classes, 2, 2)) return std::nullopt;
        const std::uint16_t count = U16(classes, 2);
        if (!Fits(classes, 4, 6ull * count)) return std::nullopt;
        for (std::uint16_t i = 0; i < count; ++i)
            most = std::max<std::int64_t>(most, U16(classes, 4 + 6u * i + 4));
    }
    return most;
}

// Pair kerning as the glyph library reads it (lookups of type 2, value format 4 only).
std::string CheckPairSubtable(Bytes table) {
    std::string damaged = "damaged GPOS pair kerning";
    if (!Fits(table, 0, 4)) return damaged;
    const std::size_t coverageAt = U16(table, 2);
    if (!Fits(table, coverageAt, 0)) return damaged;
    const auto coverage = CoverageMax(table.subspan(coverageAt));
    if (!coverage) return damaged;
    // Leaving here also means that *coverage + 1 below is at least 1.
    if (*coverage < 0) return {};
    const std::uint16_t format = U16(table, 0);
    if (format != 1 && format != 2) return {};
    if (!Fits(table, 4, 4)) return damaged;
    if (U16(table, 4) != 4 || U16(table, 6) != 0) return {};
    if (format == 1) {
        // The offset array is measured by the coverage, not by the set count stored at 8: a
        // largest index of 7 needs 8 offsets, or 16 bytes.
        if (!Fits(table, 8, 2) || !Fits(table, 10, 2ull * (*coverage + 1))) return damaged;
        const std::uint16_t sets = U16(table, 8);
        for (std::int64_t i = 0; i <= *coverage; ++i) {
            const std::size_t set = U16(table, 10 + 2 * static_cast<std::size_t>(i));
            if (!Fits(table, set, 2)) return damaged;
            // Pair records take 4 bytes each, the second glyph and its value, after the 2-byte
            // count. Sets at or past the stored count need only that count to be readable.
            if (i < sets && !Fits(table, set + 2, 4ull * U16(table, set))) return damaged;
        }
        return {};
    }
    if (!Fits(table, 8, 8)) return damaged;
    const std::uint16_t first = U16(table, 8), second = U16(table, 10);
    if (!Fits(table, first, 0) || !Fits(table, second, 0)) return damaged;
    if (!ClassMax(table.subspan(first)) || !ClassMax(table.subspan(second))) return damaged;
    // One 2-byte value for each combination of first and second class, so 10 by 20 classes need
    // 400 bytes.
    if (!Fits(table, 16, 2ull * U16(table, 12) * U16(table, 14))) return damaged;
    return {};
}

std::string CheckGpos(Bytes gpos) {
    std::string damaged = "damaged GPOS table";
    if (!Fits(gpos, 0, 4)) return damaged;
    if (U16(gpos, 0) != 1 || U16(gpos, 2) != 0) return {};  // a version the kerning lookup skips
    if (!Fits(gpos, 8, 2)) return damaged;
    const std::size_t listAt = U16(gpos, 8);
    if (!Fits(gpos, listAt, 2)) return damaged;
    // Offsets nest: the list is relative to the table, a lookup to the list and a subtable to its
    // lookup. Slicing at each level keeps the reads relative to the right start.
    const Bytes list = gpos.subspan(listAt);
    const std::uint16_t lookups = U16(list, 0);
    if (!Fits(list, 2, 2ull * lookups)) return damaged;
    for (std::uint16_t i = 0; i < lookups; ++i) {
        const std::size_t lookupAt = U16(list, 2 + 2u * i);
        if (!Fits(list, lookupAt, 6)) return damaged;
        const Bytes lookup = list.subspan(lookupAt);
        if (U16(lookup, 0) != 2) continue;
        const std::uint16_t subtables = U16(lookup, 4);
        if (!Fits(lookup, 6, 2ull * subtables)) return damaged;
        for (std::uint16_t s = 0; s < subtables; ++s) {
            const std::size_t at = U16(lookup, 6 + 2u * s);
            if (!Fits(lookup, at, 0)) return damaged;
            if (std::string why = CheckPairSubtable(lookup.subspan(at)); !why.empty()) return why;
        }
    }
    return {};
}

std::string CheckKern(Bytes kern) {
    if (!Fits(kern, 0, 10)) return "damaged kern table";
    if (U16(kern, 2) < 1 || U16(kern, 8) != 1) return {};  // a layout the kerning lookup skips
    // The pair count is at 10 and the 6-byte pairs start at 18, so 100 pairs need 618 bytes.
    if (!Fits(kern, 10, 2) || !Fits(kern, 18, 6ull * U16(kern, 10))) return "damaged kern table";
    return {};
}

}  // namespace

std::string CheckTrueType(std::span<const std::uint8_t> file) {
    if (std::string why = CheckDirectory(file); !why.empty()) return why;
    const FontTables font{file};
    const auto head = font.Table("head"), hhea = font.Table("hhea"), maxp = font.Table("maxp"),
               hmtx = font.Table("hmtx"), loca = font.Table("loca"), glyf = font.Table("glyf");
    // These minimum sizes cover the fixed fields read below: head up to byte 51, hhea up to 35 and
    // maxp up to 5.
    if (!head || head->size() < 54) return "no usable head table";
    if (!hhea || hhea->size() < 36) return "no usable hhea table";
    if (!maxp || maxp->size() < 6) return "no usable maxp table";
    if (!hmtx) return "no hmtx table";
    if (!loca || !glyf) return "no TrueType outlines (loca and glyf tables)";
    const std::uint16_t unitsPerEm = U16(*head, 18);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return "units per em outside 16..16384";
    const std::uint16_t locaFormat = U16(*head, 50);
    if (locaFormat > 1) return "unknown loca format";
    const std::uint16_t glyphs = U16(*maxp, 4);
    if (glyphs == 0) return "no glyphs";
    const std::uint16_t metrics = U16(*hhea, 34);
    if (metrics == 0 || metrics > glyphs) return "damaged horizontal metrics count";
    // The first glyphs have 4 bytes each, advance and bearing, and the rest only a 2-byte bearing.
    // Ten glyphs with 4 metrics need 16 + 12 = 28 bytes. The test above keeps the subtraction from
    // going negative.
    if (!Fits(*hmtx, 0, 4ull * metrics + 2ull * (glyphs - metrics)))
        return "hmtx table shorter than the glyph count needs";
    if (std::string why = CheckCmap(font); !why.empty()) return why;
    if (std::string why = GlyphCheck(*glyf, *loca, locaFormat == 1, glyphs).Run(); !why.empty()) return why;
    // Kerning is optional, so a font without kern or GPOS passes.
    if (const auto kern = font.Table("kern"))
        if (std::string why = CheckKern(*kern); !why.empty()) return why;
    if (const auto gpos = font.Table("GPOS"))
        if (std::string why = CheckGpos(*gpos); !why.empty()) return why;
    return {};
}

}  // namespace Engine
