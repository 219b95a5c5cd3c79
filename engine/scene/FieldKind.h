// Reading component fields from prefab JSON, one field kind at a time.
//
// FieldKind<T>::Read(context, json, field) reads one value of type T; the loader calls it for every
// field a component lists in Reflect(v). Kinds here: bool, integers, float, double, enums (a number, or
// a name when EnumNames<E> is specialised), glm::vec2/3/4 and ivec2/3 (arrays; a vec4 also takes a
// colour "#rrggbb" or "#rrggbbaa"), glm::quat (Euler degrees [x, y, z], or [x, y, z, w]), std::string,
// Ref<GameObject|Transform|component> (a path from the prefab root such as "Body/WeaponRoot", "" for
// the root itself, or a template file such as "prefabs/Coin.json"; null for none), std::vector<T> of
// any kind, and records with their own Reflect (JSON objects).
// Extending: a later layer adds a kind by specialising FieldKind<MyType> with a static Read in its own
// header; nothing here changes. Errors go to context.Problem("expected ..."): one line per fault,
// "file: /json/pointer: expected ...", and reading goes on so a file is reported in full.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRemap.h"
#include "engine/scene/Ref.h"

namespace Engine {

using Json = nlohmann::json;

// What a Ref field wants from the object its path or template names.
struct RefTarget {
    enum class Kind { GameObject, Transform, Component };
    Kind TargetKind = Kind::GameObject;
    const ComponentType* ComponentKind = nullptr;  // Component kind only
    bool (*Matches)(const Component*) = nullptr;   // Component kind only: is it a T (or derived)?

    // "GameObject", "Transform" or the component's registered name, for messages.
    std::string TypeName() const;

    template <class T>
    static RefTarget Of();
};

// The loader's side of field reading: where we are in which file, and how to reach other objects.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;

    // Records "file: pointer: expected <expected>" at the current position.
    virtual void Problem(std::string_view expected) = 0;
    // Resolves a Ref field. `json` is a string (path or template file) or null. `bind` receives the
    // target (nullptr for null); it may run later, once the whole prefab tree exists.
    virtual void ReadReference(const Json& json, const RefTarget& target,
                               std::function<void(SceneObject*)> bind) = 0;

    // The JSON pointer of the value being read ("/components/0/_useRadius").
    const std::string& Pointer() const { return _pointer; }
    // Descends into a key or index for the lifetime of the scope.
    class Scope {
    public:
        Scope(FieldReadContext& context, std::string_view key);
        Scope(FieldReadContext& context, std::size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldReadContext& _context;
        std::size_t _length;
    };

    // A readable name of a C++ type for messages (demangled).
    static std::string TypeName(const std::type_info& type);
    // A short description of a JSON value for messages: 12, "ten", an array, ...
    static std::string Describe(const Json& json);

protected:
    std::string _pointer;
};

// Optional names of an enum's values for prefab files:
//   template <> struct Engine::EnumNames<CurrencyType> {
//       static constexpr std::pair<const char*, CurrencyType> Values[] = {{"Gold", CurrencyType::Gold}};
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = requires {
    EnumNames<E>::Values;
};

// Visits a record's reflected fields against one JSON object; keys that no field claims are
// reported as unknown fields. `ignoredKeys` are keys the caller handles itself ("type").
class JsonFieldReader {
public:
    JsonFieldReader(FieldReadContext& context, const Json& object, std::string typeName,
                    std::vector<std::string_view> ignoredKeys = {});

    template <class F>
    void Field(std::string_view name, F& field);
    // Reports every key of the object that no Field call named.
    void ReportUnknownKeys();

private:
    FieldReadContext& _context;
    const Json& _object;
    std::string _typeName;
    std::vector<std::string_view> _seen;
};

namespace Detail {
bool ReadFloats(FieldReadContext& context, const Json& json, int count, float* out);
bool ReadInts(FieldReadContext& context, const Json& json, int count, int* out);
bool ReadNumber(FieldReadContext& context, const Json& json, double& value);
bool ReadEnumNumber(FieldReadContext& context, const Json& json, int64_t& value);
bool ReadIntegerIn(FieldReadContext& context, const Json& json, int64_t min, int64_t max, int64_t& value);
}  // namespace Detail

// Primary template: a field type without a reader fails to compile here, naming the type.
template <class T, class = void>
struct FieldKind {
    static_assert(sizeof(T) == 0, "No FieldKind<T> for this field type: specialise Engine::FieldKind<T>");
};

template <>
struct FieldKind<bool> {
    static void Read(FieldReadContext& context, const Json& json, bool& field);
};
template <class T>
struct FieldKind<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(FieldReadContext& context, const Json& json, T& field) {
        // Unsigned 64-bit fields are read within the signed range, which every authored value fits.
        constexpr int64_t max = static_cast<uint64_t>(std::numeric_limits<T>::max()) >
                                        static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                    ? std::numeric_limits<int64_t>::max()
                                    : static_cast<int64_t>(std::numeric_limits<T>::max());
        int64_t value = 0;
        if (Detail::ReadIntegerIn(context, json, static_cast<int64_t>(std::numeric_limits<T>::min()), max,
                                  value))
            field = static_cast<T>(value);
    }
};
template <class T>
struct FieldKind<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(FieldReadContext& context, const Json& json, T& field) {
        double value = 0;
        if (Detail::ReadNumber(context, json, value)) field = static_cast<T>(value);
    }
};
template <>
struct FieldKind<std::string> {
    static void Read(FieldReadContext& context, const Json& json, std::string& field);
};

template <int N>
struct FieldKind<glm::vec<N, float, glm::defaultp>> {
    static void Read(FieldReadContext& context, const Json& json, glm::vec<N, float, glm::defaultp>& field);
};
template <int N>
struct FieldKind<glm::vec<N, int, glm::defaultp>> {
    static void Read(FieldReadContext& context, const Json& json, glm::vec<N, int, glm::defaultp>& field) {
        int values[N];
        if (Detail::ReadInts(context, json, N, values))
            for (int i = 0; i < N; ++i)
                field[i] = values[i];
    }
};
template <>
struct FieldKind<glm::quat> {
    static void Read(FieldReadContext& context, const Json& json, glm::quat& field);
};

template <class E>
struct FieldKind<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(FieldReadContext& context, const Json& json, E& field) {
        if constexpr (NamedEnum<E>) {
            if (json.is_string()) {
                const auto& name = json.get_ref<const std::string&>();
                for (const auto& [valueName, value] : EnumNames<E>::Values)
                    if (name == valueName) {
                        field = value;
                        return;
                    }
                std::string expected = "one of";
                for (const auto& entry : EnumNames<E>::Values)
                    expected += std::string(" \"") + entry.first + "\"";
                context.Problem(expected + ", got " + FieldReadContext::Describe(json));
                return;
            }
        }
        int64_t value = 0;
        if (Detail::ReadEnumNumber(context, json, value)) field = static_cast<E>(value);
    }
};

template <class T>
struct FieldKind<Ref<T>> {
    static void Read(FieldReadContext& context, const Json& json, Ref<T>& field) {
        context.ReadReference(json, RefTarget::Of<T>(),
                              [&field](SceneObject* target) { field = Ref<T>(static_cast<T*>(target)); });
    }
};

template <class T>
struct FieldKind<std::vector<T>> {
    static void Read(FieldReadContext& context, const Json& json, std::vector<T>& field) {
        if (!json.is_array()) {
            context.Problem("an array, got " + FieldReadContext::Describe(json));
            return;
        }
        // Sized before any element is read: deferred Ref binds keep the element addresses.
        field.assign(json.size(), T{});
        for (std::size_t i = 0; i < json.size(); ++i) {
            FieldReadContext::Scope scope(context, i);
            FieldKind<T>::Read(context, json[i], field[i]);
        }
    }
};

template <Reflectable T>
struct FieldKind<T> {
    static void Read(FieldReadContext& context, const Json& json, T& field) {
        if (!json.is_object()) {
            context.Problem("an object, got " + FieldReadContext::Describe(json));
            return;
        }
        JsonFieldReader reader(context, json, FieldReadContext::TypeName(typeid(T)));
        field.Reflect(reader);
        reader.ReportUnknownKeys();
    }
};

template <class F>
void JsonFieldReader::Field(std::string_view name, F& field) {
    _seen.push_back(name);
    auto it = _object.find(name);
    if (it == _object.end()) return;  // absent fields keep their defaults
    FieldReadContext::Scope scope(_context, name);
    FieldKind<F>::Read(_context, *it, field);
}

template <class T>
RefTarget RefTarget::Of() {
    RefTarget target;
    if constexpr (std::is_same_v<T, GameObject>) {
        target.TargetKind = Kind::GameObject;
    } else if constexpr (std::is_same_v<T, Transform>) {
        target.TargetKind = Kind::Transform;
    } else {
        static_assert(std::is_base_of_v<Component, T>,
                      "Ref<T> fields name a GameObject, Transform or component");
        target.TargetKind = Kind::Component;
        target.ComponentKind = &ComponentType::Of<T>();
        target.Matches = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    }
    return target;
}

}  // namespace Engine
