/*
 * Builds captions in a single pass over the text, with both Format overloads turning their numbers
 * into strings for Fill.
 */
#include "game/ui/CaptionHelper.h"

namespace Tessel::Pellow::UI {

namespace {

std::string Fill(std::string_view caption, const std::string* values, int count) {
    std::string out;
    out.reserve(caption.size() + 16);
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Only single-character placeholders match. With values 3 and 5, "{0} / {1}" becomes "3 /
        // 5", while "{2}" or "{x}" is out of range and copied unchanged.
        if (caption[i] == '{' && i + 2 < caption.size() && caption[i + 2] == '}') {
            const int index = caption[i + 1] - '0';
            if (index >= 0 && index < count) {
                out += values[index];
                // Together with the loop's own step, this passes all three characters.
                i += 2;
                continue;
            }
        }
        out += caption[i];
    }
    return out;
}

}  // namespace

std::string CaptionHelper::Format(std::string_view caption, long long first) {
    const std::string values[] = {std::to_string(first)};
    return Fill(caption, values, 1);
}

std::string CaptionHelper::Format(std::string_view caption, long long first, long long second) {
    const std::string values[] = {std::to_string(first), std::to_string(second)};
    return Fill(caption, values, 2);
}

}  // namespace Tessel::Pellow::UI
