// The length of a label's text as the text animations count it: in 16-bit code units, markup
// included (a character beyond the basic plane counts twice).
#pragma once

#include <string_view>

namespace Tessel::Pellow::UI {

inline int Utf16Length(std::string_view utf8) {
    int units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0u) == 0x80u) continue;  // continuation byte
        units += byte >= 0xF0u ? 2 : 1;
    }
    return units;
}

}  // namespace Tessel::Pellow::UI
