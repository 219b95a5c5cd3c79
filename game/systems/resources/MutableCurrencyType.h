// The kinds an exchanger may trade: the tradeable subset of CurrencyType, with the same values, so
// an authored exchange rate can never name keys.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Tessel::Pellow::Systems {

enum class MutableCurrencyType : int32_t {
    Gold = 0,
    Gears = 1,
    Gems = 2,
};

// The enumeration name ("Gears"); a value without a name prints as its number.
inline std::string ToString(MutableCurrencyType type) {
    switch (type) {
        case MutableCurrencyType::Gold:
            return "Gold";
        case MutableCurrencyType::Gears:
            return "Gears";
        case MutableCurrencyType::Gems:
            return "Gems";
    }
    return std::to_string(static_cast<int32_t>(type));
}

inline std::ostream& operator<<(std::ostream& out, MutableCurrencyType type) {
    return out << ToString(type);
}

}  // namespace Tessel::Pellow::Systems
