// Fills the numbered placeholders of the screens' captions ("Level: {0}", "{0} / {1}").
#pragma once

#include <string>
#include <string_view>

namespace Tessel::Pellow::UI {

class CaptionHelper {
public:
    // Replaces every "{0}" with `first` (and "{1}" with `second`) as decimal integers.
    static std::string Format(std::string_view caption, long long first);
    static std::string Format(std::string_view caption, long long first, long long second);
};

}  // namespace Tessel::Pellow::UI
