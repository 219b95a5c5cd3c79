// The kinds of resource the player counts. The value doubles as the index into the resource counts,
// and `None` marks a hole in the bag while a payment is being applied.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Tessel::Pellow::Systems {

enum class CurrencyType : int32_t {
    None = -1,
    Gold = 0,
    Gears = 1,
    Gems = 2,
    Keys = 3,
    Max = 4,  // the number of real kinds, never a resource's kind
};

// The enumeration name ("Gold"); a value without a name prints as its number, so a corrupt value
// still shows up in a log instead of masquerading as a real kind.
inline std::string ToString(CurrencyType type) {
    switch (type) {
        case CurrencyType::None:
            return "None";
        case CurrencyType::Gold:
            return "Gold";
        case CurrencyType::Gears:
            return "Gears";
        case CurrencyType::Gems:
            return "Gems";
        case CurrencyType::Keys:
            return "Keys";
        case CurrencyType::Max:
            return "Max";
    }
    return std::to_string(static_cast<int32_t>(type));
}

inline std::ostream& operator<<(std::ostream& out, CurrencyType type) {
    return out << ToString(type);
}

}  // namespace Tessel::Pellow::Systems
