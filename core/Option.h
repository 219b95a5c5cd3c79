// A value that may be missing: used instead of null for optional state (the active shop, a pending
// animation) and as the result of taking an event from a channel.
//
// `auto [has, value] = option;` binds (HasValue, Value) in that order.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Corvane::Core {

template <typename T>
struct Option {
    static_assert(std::is_default_constructible_v<T>, "an absent option holds the type's default value");

    // The type's default (zero, empty record, null) when absent.
    T Value{};
    bool HasValue = false;

    // The option without a value; identical to a default-constructed one.
    static const Option None;

    constexpr Option() = default;
    // A null pointer still counts as present: presence is a separate flag, not a property of the value.
    constexpr explicit Option(T data) : Value(std::move(data)), HasValue(true) {}

    // An absent option reads as the type's default, so callers that only care about the value need no
    // test. Beware `if (option)` on an Option<bool>: it tests the value; presence is HasValue.
    constexpr operator T() const { return HasValue ? Value : T{}; }

    std::string ToString() const {
        if (!HasValue) return "Empty";
        std::ostringstream out;
        out << Value;
        return out.str();
    }

    void Deconstruct(bool& hasValue, T& value) const {
        hasValue = HasValue;
        value = Value;
    }

    template <std::size_t I>
    const auto& get() const& {
        if constexpr (I == 0)
            return HasValue;
        else
            return Value;
    }
    template <std::size_t I>
    auto&& get() && {
        if constexpr (I == 0)
            return std::move(HasValue);  // NOLINT(performance-move-const-arg): makes get() && hand out bool&&
        else
            return std::move(Value);
    }

    bool operator==(const Option&) const = default;
};

template <typename T>
const Option<T> Option<T>::None{};

template <typename T>
std::ostream& operator<<(std::ostream& out, const Option<T>& option) {
    return out << option.ToString();
}

}  // namespace Corvane::Core

template <typename T>
struct std::tuple_size<Corvane::Core::Option<T>> : std::integral_constant<std::size_t, 2> {};
template <typename T>
struct std::tuple_element<0, Corvane::Core::Option<T>> {
    using type = bool;
};
template <typename T>
struct std::tuple_element<1, Corvane::Core::Option<T>> {
    using type = T;
};
