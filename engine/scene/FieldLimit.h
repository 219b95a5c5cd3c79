// The limits a Reflect may put on a field: v.Field("_useRadius", _useRadius, Engine::Above(0)). Kept
// apart from the field kinds so that a record's header can name its limits without the JSON headers.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// A check a field's value must pass once it is read: a bound on a number, or text that is not blank. Made by
// the functions below; What overrides the description where a plain bound would not tell the author why ("a
// field of view in (0, 180) degrees").
struct Limit {
    enum class Kind { AtLeast, Above, InRange, Between, NotBlank };
    Kind Rule = Kind::AtLeast;
    double Min = 0.0;
    double Max = 0.0;
    std::string_view What;

    bool Holds(double value) const;
    bool Holds(const std::string& text) const;
    // "a number >= 0", "an integer in [2, 256]", "a caption (a string with text to show)".
    std::string Describe(bool integer) const;
};
// value >= min
constexpr Limit AtLeast(double min) {
    return {Limit::Kind::AtLeast, min, 0.0, {}};
}
// value > min
constexpr Limit Above(double min) {
    return {Limit::Kind::Above, min, 0.0, {}};
}
// min <= value <= max
constexpr Limit InRange(double min, double max) {
    return {Limit::Kind::InRange, min, max, {}};
}
// min < value < max
constexpr Limit Between(double min, double max, std::string_view what = {}) {
    return {Limit::Kind::Between, min, max, what};
}
// A string with something in it besides spaces: text a player reads.
constexpr Limit NotBlank(std::string_view what = "a caption (a string with text to show)") {
    return {Limit::Kind::NotBlank, 0.0, 0.0, what};
}

}  // namespace Engine
