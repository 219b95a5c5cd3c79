// Lists the fields a component reads from prefab files, with the kind of value each takes, for the
// content authors' reference table (tools/components writes it).
//
// FieldListing is one more Reflect visitor: Field(name, field) records a row instead of reading. Records
// with their own Reflect add a row for themselves and then their fields as "outer.inner" (or
// "outer[].inner" inside a list). Kinds this header does not know (the ones later layers add with their
// own FieldKind) are listed by their C++ type name, which the tool may replace with a plain description.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/FieldKind.h"

namespace Engine {

struct FieldRow {
    std::string Name;
    std::string Kind;
};

class FieldListing {
public:
    template <class F>
    void Field(std::string_view name, F&) {
        const std::string full = Add(name, KindOf<F>());
        if constexpr (Reflectable<F>) {
            Nested<F>(Join({full, "."}));
        } else if constexpr (IsVector<F>::value) {
            if constexpr (Reflectable<typename F::value_type>)
                Nested<typename F::value_type>(Join({full, "[]."}));
        }
    }

    // A field with a limit lists the limit as its kind: "a number > 0".
    template <class F>
    void Field(std::string_view name, F& field, const Limit& limit) {
        Field(name, field);
        Rows.back().Kind = limit.Describe(std::is_integral_v<F>);
    }

    std::vector<FieldRow> Rows;

    template <class F>
    static std::string KindOf() {
        if constexpr (std::is_same_v<F, bool>) {
            return "bool";
        } else if constexpr (std::is_integral_v<F>) {
            return "integer";
        } else if constexpr (std::is_floating_point_v<F>) {
            return "number";
        } else if constexpr (std::is_same_v<F, std::string>) {
            return "string";
        } else if constexpr (std::is_same_v<F, glm::vec4>) {
            return "vec4 [x, y, z, w] or {\"x\", \"y\", \"z\", \"w\"}, or colour \"#rrggbb\" / \"#rrggbbaa\" "
                   "/ "
                   "{\"r\", \"g\", \"b\", \"a\"}";
        } else if constexpr (std::is_same_v<F, glm::vec2> || std::is_same_v<F, glm::vec3>) {
            return F::length() == 3 ? "vec3 [x, y, z] or {\"x\", \"y\", \"z\"}"
                                    : "vec2 [x, y] or {\"x\", \"y\"}";
        } else if constexpr (std::is_same_v<F, glm::ivec2> || std::is_same_v<F, glm::ivec3>) {
            return F::length() == 3 ? "ivec3 [x, y, z] or {\"x\", \"y\", \"z\"}"
                                    : "ivec2 [x, y] or {\"x\", \"y\"}";
        } else if constexpr (std::is_same_v<F, glm::quat>) {
            return "rotation: Euler degrees [x, y, z] or quaternion [x, y, z, w]";
        } else if constexpr (std::is_enum_v<F>) {
            if constexpr (NamedEnum<F>) {
                std::vector<std::string_view> names;
                for (const auto& entry : EnumNames<F>::Values)
                    names.push_back(entry.first);
                return EnumKind(names);
            } else {
                return "enum (number)";
            }
        } else if constexpr (IsRef<F>::value) {
            return RefKind(FieldReadContext::TypeName(typeid(typename IsRef<F>::Target)));
        } else if constexpr (IsVector<F>::value) {
            return Join({"list of ", KindOf<typename F::value_type>()});
        } else if constexpr (requires { FieldKind<F>::Expected; }) {
            return std::string(FieldKind<F>::Expected);
        } else if constexpr (Reflectable<F>) {
            return "object";
        } else {
            return FieldReadContext::TypeName(typeid(F));
        }
    }

private:
    // Out of line, so the string building is not inlined into every component's Register.
    std::string Add(std::string_view name, std::string kind);
    static std::string Join(std::initializer_list<std::string_view> parts);
    static std::string EnumKind(const std::vector<std::string_view>& names);
    // `target` is the C++ name of what the reference points at; the kind names it without namespaces.
    static std::string RefKind(const std::string& target);

    template <class T>
    struct IsVector : std::false_type {};
    template <class T>
    struct IsVector<std::vector<T>> : std::true_type {};
    template <class T>
    struct IsRef : std::false_type {};
    template <class T>
    struct IsRef<Ref<T>> : std::true_type {
        using Target = T;
    };

    template <class R>
    void Nested(std::string prefix) {
        R record{};
        std::string outer = std::move(_prefix);
        _prefix = std::move(prefix);
        record.Reflect(*this);
        _prefix = std::move(outer);
    }

    std::string _prefix;
};

}  // namespace Engine
