// Structural check of a TrueType font before the glyph library reads it. That library follows every
// offset and count in the file without bounds checks, so a damaged font could make it read far
// outside the bytes, or recurse without end through composite glyphs.
//
// What it checks: the table directory against the file size; the tables the text code reads (head,
// hhea, maxp, hmtx, cmap with the subtable the library picks, loca, glyf with every glyph, kern, GPOS
// pair kerning), each against its own length; composite glyphs for cycles, depth and size. What it
// does not: hinting tables, names, and outlines other than TrueType's (CFF fonts and collections are
// refused).
// Usage: `if (std::string why = Engine::CheckTrueType(bytes); !why.empty()) refuse(why);`
// Errors: the reason as one short phrase; empty when the font is fit to read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Engine {

std::string CheckTrueType(std::span<const std::uint8_t> font);

}  // namespace Engine
