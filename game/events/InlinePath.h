// A relative asset path stored inline in a fixed buffer. Events travel by value through a ring
// buffer and are dropped without destructors at frame clears, so a path that owned heap memory
// would allocate on every push; this one is trivially copyable and allocates nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tessel::Pellow::Events {

class InlinePath {
public:
    // Characters, not counting the terminator; the whole record is 128 bytes.
    static constexpr int Capacity = 125;

    constexpr InlinePath() = default;

    // A path that does not fit, or that holds a NUL, is not cut short: a shortened path could name
    // another file. It is kept empty instead, and Rejected() tells the reader why it is empty.
    constexpr explicit InlinePath(std::string_view path) {
        if (path.size() > static_cast<std::size_t>(Capacity) || path.find('\0') != std::string_view::npos) {
            _rejected = true;
            return;
        }
        for (std::size_t i = 0; i < path.size(); ++i)
            _chars[i] = path[i];
        _length = static_cast<uint8_t>(path.size());
    }

    constexpr std::string_view View() const { return {_chars, _length}; }
    constexpr const char* CStr() const { return _chars; }
    constexpr int Length() const { return _length; }
    constexpr bool Empty() const { return _length == 0; }
    constexpr bool Rejected() const { return _rejected; }

    friend constexpr bool operator==(const InlinePath& path, std::string_view text) {
        return path.View() == text;
    }

private:
    char _chars[Capacity + 1] = {};  // always NUL-terminated
    uint8_t _length = 0;
    bool _rejected = false;
};

}  // namespace Tessel::Pellow::Events
