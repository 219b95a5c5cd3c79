// Reading reflected fields from authored JSON (prefabs, scenes and configuration), one field kind at a
// time, in the one dialect JsonReader defines.
//
// FieldKind<T>::Read(context, json, field) reads one value of type T; the loaders call it for every
// field a record lists in Reflect(v). Kinds here: bool, integers, float, double, enums (a name when
// EnumNames<E> is specialised, or its number), glm::vec2/3/4 and ivec2/3 (arrays or {"x", ...}
// objects; a vec4 also takes a colour "#rrggbb", "#rrggbbaa" or {"r", "g", "b", "a"}), glm::quat
// (Euler degrees [x, y, z], or [x, y, z, w]), std::string, Ref<GameObject|Transform|component> (a path
// from the prefab root such as "Body/WeaponRoot", "" for the root itself, or a template file such as
// "prefabs/Coin.json"; null for none), std::vector<T> of any kind, and records with their own Reflect
// (JSON objects). Every kind reads through a JsonReader cursor at the field (context.At(json)), so a
// value means the same and fails with the same line wherever it is written.
// A Reflect may give a field a Limit (v.Field("_useRadius", _useRadius, Engine::Above(0))): the value
// must also pass it, or the field keeps its old value and the line says what was expected.
// Extending: a later layer adds a kind by specialising FieldKind<MyType> with a static Read in its own
// header; nothing here changes. Errors go to context.Problem("expected ...") or through the cursor:
// one line per fault, "file: /json/pointer: expected ...", and reading goes on so a file is reported
// in full.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/assets/Problems.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldLimit.h"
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
// A plain context reads records that hold no references (configuration entries); the prefab loader's
// own context resolves references too.
class FieldReadContext {
public:
    // `pointer` is where the value read first sits in the file ("" for the document itself).
    FieldReadContext(std::string file, Problems& problems, std::string pointer = {})
        : _file(std::move(file)), _problems(&problems), _pointer(std::move(pointer)) {}
    virtual ~FieldReadContext() = default;

    const std::string& File() const { return _file; }
    Problems& GetProblems() const { return *_problems; }
    // A cursor on `json`, the value at the current position: field kinds read through it.
    JsonReader At(const Json& json) const { return JsonReader(_file, _pointer, json, *_problems); }
    // Records "file: pointer: expected <expected>" at the current position.
    void Problem(std::string_view expected);
    // Resolves a Ref field. `json` is a string (path or template file) or null. `bind` receives the
    // target (nullptr for null); it may run later, once the whole prefab tree exists. Only prefabs
    // hold references: the plain context reports one as a fault.
    virtual void ReadReference(const Json& json, const RefTarget& target,
                               std::function<void(SceneObject*)>&& bind);

    // Configuration is read with every field required (nothing is defaulted there); prefabs and scenes
    // leave an absent field at its default.
    bool EveryFieldRequired() const { return _everyFieldRequired; }
    void SetEveryFieldRequired(bool required) { _everyFieldRequired = required; }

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
    // A short description of a JSON value for messages: 12, "ten", an array of 2 elements, ...
    static std::string Describe(const Json& json) { return JsonReader::DescribeValue(json); }

protected:
    std::string _file;
    Problems* _problems;
    std::string _pointer;
    bool _everyFieldRequired = false;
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
// reported as unknown keys (with the closest field as a hint). `ignoredKeys` are keys the caller
// handles itself ("type"). An absent field keeps its default, or is a fault when the context wants
// every field.
class JsonFieldReader {
public:
    JsonFieldReader(FieldReadContext& context, const Json& object,
                    std::vector<std::string_view> ignoredKeys = {});

    template <class F>
    void Field(std::string_view name, F& field);
    template <class F>
    void Field(std::string_view name, F& field, const Limit& limit);
    // Marks a key as read by the caller, so it is not reported as unknown.
    void Claim(std::string_view key) { _seen.push_back(key); }
    // Reports every key of the object that no Field or Claim named.
    void ReportUnknownKeys();
    // The keys named so far.
    std::span<const std::string_view> Claimed() const { return _seen; }

private:
    // The field's value, or nullptr when it is absent (reported when every field is required).
    template <class F>
    const Json* Find(std::string_view name, const F& field);
    void ReportMissing(std::string_view name, std::string_view expected);
    void ReportLimit(const Json& json, const Limit& limit, bool integer);

    FieldReadContext& _context;
    const Json& _object;
    std::vector<std::string_view> _seen;
};

// Primary template: a field type without a reader fails to compile here, naming the type.
template <class T, class = void>
struct FieldKind {
    static_assert(sizeof(T) == 0, "No FieldKind<T> for this field type: specialise Engine::FieldKind<T>");
};

// What a field of type F expects, for "expected ..., but the key is missing".
template <class F>
std::string FieldExpectation() {
    if constexpr (requires(const F& f) { JsonReader::ExpectationOf(f); }) {
        return std::string(JsonReader::ExpectationOf(F{}));
    } else if constexpr (requires { FieldKind<F>::Expected; }) {
        return std::string(FieldKind<F>::Expected);
    } else if constexpr (std::is_enum_v<F>) {
        return "one of its names";
    } else if constexpr (Reflectable<F>) {
        return "an object";
    } else {
        return "a value";
    }
}

// The kinds JsonReader reads itself: bool, int, float, double, string, vectors, colours, rotations.
template <class T>
concept ReaderValue = requires(const JsonReader& reader, T& value) {
    reader.Get(value);
};

template <ReaderValue T>
struct FieldKind<T> {
    static void Read(FieldReadContext& context, const Json& json, T& field) { context.At(json).Get(field); }
};
// Other integer widths: a whole number in the type's range. Unsigned 64-bit fields are read within the
// signed range, which every authored value fits.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !ReaderValue<T>) struct FieldKind<T> {
    static void Read(FieldReadContext& context, const Json& json, T& field) {
        constexpr int64_t max = static_cast<uint64_t>(std::numeric_limits<T>::max()) >
                                        static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                    ? std::numeric_limits<int64_t>::max()
                                    : static_cast<int64_t>(std::numeric_limits<T>::max());
        int64_t value = 0;
        if (context.At(json).GetInteger(value, static_cast<int64_t>(std::numeric_limits<T>::min()), max))
            field = static_cast<T>(value);
    }
};

template <class E>
requires std::is_enum_v<E>
struct FieldKind<E> {
    static void Read(FieldReadContext& context, const Json& json, E& field) {
        if constexpr (NamedEnum<E>) {
            context.At(json).GetEnum(field, std::span<const EnumName<E>>(Names()));
        } else {
            using U = std::underlying_type_t<E>;
            int64_t value = 0;
            if (context.At(json).GetInteger(value, static_cast<int64_t>(std::numeric_limits<U>::min()),
                                            static_cast<int64_t>(std::numeric_limits<U>::max())))
                field = static_cast<E>(value);
        }
    }

    // The names in the table JsonReader takes.
    static const std::vector<EnumName<E>>& Names() requires NamedEnum<E> {
        static const std::vector<EnumName<E>> names = [] {
            std::vector<EnumName<E>> list;
            for (const auto& [name, value] : EnumNames<E>::Values)
                list.push_back({name, value});
            return list;
        }();
        return names;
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
    static constexpr std::string_view Expected = "an array";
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
        JsonFieldReader reader(context, json);
        field.Reflect(reader);
        reader.ReportUnknownKeys();
    }
};

template <class F>
const Json* JsonFieldReader::Find(std::string_view name, const F&) {
    _seen.push_back(name);
    if (!_object.is_object()) return nullptr;
    const auto it = _object.find(name);
    if (it != _object.end()) return &*it;
    if (_context.EveryFieldRequired()) ReportMissing(name, FieldExpectation<F>());
    return nullptr;  // otherwise an absent field keeps its default
}

template <class F>
void JsonFieldReader::Field(std::string_view name, F& field) {
    const Json* json = Find(name, field);
    if (!json) return;
    FieldReadContext::Scope scope(_context, name);
    FieldKind<F>::Read(_context, *json, field);
}

template <class F>
void JsonFieldReader::Field(std::string_view name, F& field, const Limit& limit) {
    const Json* json = Find(name, field);
    if (!json) return;
    FieldReadContext::Scope scope(_context, name);
    // Read into a copy, so a value that fails the limit leaves the field as it was.
    F value = field;
    const std::size_t before = _context.GetProblems().Reported();
    FieldKind<F>::Read(_context, *json, value);
    if (_context.GetProblems().Reported() != before) return;
    bool holds = false;
    if constexpr (std::is_arithmetic_v<F>) {
        holds = limit.Holds(static_cast<double>(value));
    } else if constexpr (std::is_same_v<F, std::string>) {
        holds = limit.Holds(value);
    } else {
        static_assert(sizeof(F) == 0, "a Limit applies to a number or a string");
    }
    if (holds)
        field = std::move(value);
    else
        ReportLimit(*json, limit, std::is_integral_v<F>);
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
