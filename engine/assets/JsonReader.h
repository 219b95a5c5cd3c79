// Typed, forgiving reading of authored JSON: every fault becomes one problem line with the file and the
// JSON pointer of the value (`db/guns/Inferno.json: /_price/Amount: expected an integer >= 0, got -8`),
// and reading carries on so one run reports everything that is wrong with a file.
//
// What it does: loads a file through AssetRoot (LoadJsonFile), then walks it with JsonReader cursors.
// A read that fails appends a problem and leaves the target untouched, so defaults stay visible in code.
// What it does not: no writing, no schema files; the loader code is the schema.
// Usage:
//   Engine::Problems problems;
//   auto json = Engine::LoadJsonFile("db/guns/Inferno.json", problems);
//   if (json) {
//       Engine::JsonReader gun("db/guns/Inferno.json", *json, problems);
//       gun.RejectUnknownKeys({"_view", "_captionKey", "_icon", "_price"});
//       gun.Read("_captionKey", caption);
//       const Engine::JsonReader price = gun.Child("_price");
//       price.ReadAtLeast("Amount", amount, 0);
//       price.ReadEnum("Currency", currency, CurrencyNames);   // by name or number
//   }
//   if (!problems.Empty()) Engine::ExitWithProblems(problems);
// Errors: only through the Problems list. Every reading call returns true when it stored a value.
// A cursor on a missing key (Child of an absent key, At past the end) is reported once and then reads
// as empty: reads through it fail quietly instead of repeating the fault for every field below it.
// Read() reports a missing key itself; RequireKeys is for keys the code does not Read directly.
// A cursor refers to the json it was made from: keep that json alive while cursors exist.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/Problems.h"

namespace Engine {

// Reads a file from the asset root and parses it. A missing or refused file reports its path; malformed
// JSON reports the line, column and byte offset of the fault. Returns nullopt after reporting. A key
// written twice in one object is reported too (the document is still returned).
std::optional<nlohmann::json> LoadJsonFile(std::string_view relativePath, Problems& problems);
// Parses text already in memory; `file` names it in problem lines.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view file, Problems& problems);

// What an asset path field names, for its check and its messages: {"an icon", ".png"} reads
// "expected an icon (a .png path in the asset folder), got ...". An empty extension takes any file.
// Refused paths add why: "(file not found)", or the asset root's reason for a path that leaves it.
struct AssetPathKind {
    std::string_view What = "a path of an existing asset file";
    std::string_view Extension;
    bool Nullable = false;  // null reads as an empty path
};

// One entry of an enum's name table: {"Gold", Currency::Gold}.
template <typename E>
struct EnumName {
    std::string_view Name;
    E Value;
};

class JsonReader {
public:
    JsonReader(std::string file, const nlohmann::json& root, Problems& problems);
    // A cursor on a node below a document's root, at `pointer` ("/components/0/_radius").
    JsonReader(std::string file, std::string pointer, const nlohmann::json& node, Problems& problems);

    const std::string& File() const { return _file; }
    // RFC 6901 pointer of this cursor's node; "" is the document root.
    const std::string& Pointer() const { return _pointer; }
    // The node; a null value for a cursor on a missing key.
    const nlohmann::json& Node() const;
    Problems& GetProblems() const { return *_problems; }
    // False for a cursor whose node is missing (already reported).
    bool Valid() const { return _node != nullptr; }

    bool Has(std::string_view key) const;
    bool IsObject() const { return _node && _node->is_object(); }
    bool IsArray() const { return _node && _node->is_array(); }
    bool IsNull() const { return _node && _node->is_null(); }
    // Elements of an array or keys of an object; 0 otherwise.
    std::size_t Size() const;

    // ---- Cursors --------------------------------------------------------------------------------------
    // Reports a missing key (or a node that is not an object) and returns an empty cursor then.
    JsonReader Child(std::string_view key) const;
    // Like Child, but an absent key is not a problem.
    JsonReader OptionalChild(std::string_view key) const;
    // Reports an index past the end (or a node that is not an array).
    JsonReader At(std::size_t index) const;

    // ---- Problems -------------------------------------------------------------------------------------
    // Appends "file: pointer: message" for this node, or for `key` below it. Quiet on an empty cursor.
    void Problem(std::string_view message) const;
    void ProblemAt(std::string_view key, std::string_view message) const;
    // Pointer of `key` below this node, escaped per RFC 6901.
    std::string PointerTo(std::string_view key) const;
    // "~" -> "~0", "/" -> "~1".
    static std::string EscapeToken(std::string_view token);
    // Short rendering of a value for "got ...": strings quoted, numbers as written, "an object", ...
    static std::string DescribeValue(const nlohmann::json& value);

    // ---- Reading this node's own value ----------------------------------------------------------------
    // Integers must be whole numbers in the target's range; floats accept any number; bool only true or
    // false. Vectors are arrays of exactly N numbers ([1, 2, 3]) or objects with x, y, z, w keys; a vec4
    // is also a colour: "#rrggbb", "#rrggbbaa" (alpha 1 when left out) or an object with r, g, b, a.
    bool Get(int& value) const;
    bool Get(std::int64_t& value) const;
    bool Get(std::uint32_t& value) const;
    bool Get(float& value) const;
    bool Get(double& value) const;
    bool Get(bool& value) const;
    bool Get(std::string& value) const;
    bool Get(glm::vec2& value) const;
    bool Get(glm::vec3& value) const;
    bool Get(glm::vec4& value) const;
    bool Get(glm::ivec2& value) const;
    bool Get(glm::ivec3& value) const;
    // A rotation: Euler angles in degrees [x, y, z] (as GetEuler), or a quaternion [x, y, z, w] or
    // {"x", "y", "z", "w"}, normalised on reading; a zero quaternion is a problem.
    bool Get(glm::quat& value) const;
    // A rotation written as Euler angles in degrees [x, y, z] (applied about z, then x, then y).
    bool GetEuler(glm::quat& value) const;
    bool GetInRange(int& value, int min, int max) const;
    bool GetInRange(float& value, float min, float max) const;
    bool GetAtLeast(int& value, int min) const;
    bool GetAtLeast(float& value, float min) const;
    // A whole number in [min, max] ("expected an integer in [min, max]").
    bool GetInteger(std::int64_t& value, std::int64_t min, std::int64_t max) const;
    // A relative path inside the asset root to a file that exists, ending in the kind's extension. This
    // is the one existence check every authored path goes through.
    bool GetAssetPath(std::string& value, const AssetPathKind& kind = {}) const;
    // "an icon (a .png path in the asset folder or null)": what GetAssetPath expects.
    static std::string AssetPathExpectation(const AssetPathKind& kind);
    template <typename E>
    bool GetEnum(E& value, std::span<const EnumName<std::type_identity_t<E>>> names) const;
    template <typename E>
    bool GetEnum(E& value, std::initializer_list<EnumName<std::type_identity_t<E>>> names) const {
        return GetEnum(value, std::span<const EnumName<E>>(names.begin(), names.size()));
    }

    // ---- Reading a required key -----------------------------------------------------------------------
    template <typename T>
    bool Read(std::string_view key, T& value) const {
        const JsonReader child = Require(key, Expected(value));
        return child.Valid() && child.Get(value);
    }
    bool ReadEuler(std::string_view key, glm::quat& value) const;
    bool ReadInRange(std::string_view key, int& value, int min, int max) const;
    bool ReadInRange(std::string_view key, float& value, float min, float max) const;
    bool ReadAtLeast(std::string_view key, int& value, int min) const;
    bool ReadAtLeast(std::string_view key, float& value, float min) const;
    bool ReadAssetPath(std::string_view key, std::string& value, const AssetPathKind& kind = {}) const;
    template <typename E>
    bool ReadEnum(std::string_view key, E& value,
                  std::span<const EnumName<std::type_identity_t<E>>> names) const {
        const JsonReader child = Require(key, EnumExpectation(ToEntries(names)));
        return child.Valid() && child.GetEnum(value, names);
    }
    template <typename E>
    bool ReadEnum(std::string_view key, E& value,
                  std::initializer_list<EnumName<std::type_identity_t<E>>> names) const {
        return ReadEnum(key, value, std::span<const EnumName<E>>(names.begin(), names.size()));
    }

    // An absent key leaves the value as it is and is no problem; a present one must be right.
    // Returns true when a value was stored. For ranged optional fields: if (r.Has(k)) r.ReadInRange(...).
    template <typename T>
    bool ReadOptional(std::string_view key, T& value) const {
        return Has(key) && Read(key, value);
    }

    // ---- Arrays and objects ---------------------------------------------------------------------------
    // Calls fn(JsonReader& element, int index) for every element of the array at `key` (or of this node).
    // Returns true when the array was there and no element added a problem.
    template <typename Fn>
    bool ForEach(std::string_view key, Fn&& fn) const {
        const JsonReader child = Require(key, "an array");
        return child.Valid() && child.ForEach(fn);
    }
    template <typename Fn>
    bool ForEach(Fn&& fn) const {
        if (!ExpectKind(nlohmann::json::value_t::array, "an array")) return false;
        const std::size_t before = _problems->Count();
        for (std::size_t i = 0; i < _node->size(); ++i) {
            JsonReader element = Element(i);
            fn(element, static_cast<int>(i));
        }
        return _problems->Count() == before;
    }
    // Calls fn(JsonReader& value, const std::string& key) for every key of this object, in key order.
    template <typename Fn>
    bool ForEachKey(Fn&& fn) const {
        if (!ExpectKind(nlohmann::json::value_t::object, "an object")) return false;
        const std::size_t before = _problems->Count();
        for (auto it = _node->begin(); it != _node->end(); ++it) {
            JsonReader value = Member(it.key(), it.value());
            fn(value, it.key());
        }
        return _problems->Count() == before;
    }
    // Every element read with Get; on any fault the vector is left as it was.
    template <typename T>
    bool ReadArray(std::string_view key, std::vector<T>& values) const {
        std::vector<T> read;
        const bool ok = ForEach(key, [&](JsonReader& element, int) {
            T item{};
            if (element.Get(item)) read.push_back(item);
        });
        if (ok) values = std::move(read);
        return ok;
    }
    // Exactly N elements.
    template <typename T, std::size_t N>
    bool ReadArray(std::string_view key, std::array<T, N>& values) const {
        const JsonReader child = Require(key, "an array");
        if (!child.Valid() || !child.ExpectKind(nlohmann::json::value_t::array, "an array")) return false;
        if (child._node->size() != N) {
            child.Problem("expected an array of " + std::to_string(N) + " elements, got " +
                          std::to_string(child._node->size()));
            return false;
        }
        std::array<T, N> read = values;
        const bool ok = child.ForEach([&](JsonReader& element, int index) { element.Get(read[index]); });
        if (ok) values = read;
        return ok;
    }

    // Reports each listed key that is absent. True when all are present.
    bool RequireKeys(std::initializer_list<std::string_view> keys) const;
    // Reports each key of this object that is not listed (with the closest known key as a hint), so a
    // typo in a file is caught instead of silently ignored. True when every key is known.
    bool RejectUnknownKeys(std::initializer_list<std::string_view> known) const;
    bool RejectUnknownKeys(std::span<const std::string_view> known) const;

private:
    struct EnumEntry {
        std::string_view Name;
        std::int64_t Value;
    };

    JsonReader() = default;
    JsonReader Element(std::size_t index) const;
    JsonReader Member(std::string_view key, const nlohmann::json& node) const;
    // The child at `key`; reports "missing key, expected <expected>" when absent.
    JsonReader Require(std::string_view key, std::string_view expected) const;
    // Reports once per cursor when the node is not of `kind`.
    bool ExpectKind(nlohmann::json::value_t kind, std::string_view expected) const;
    bool Fail(std::string_view expected) const;
    bool GetEnumValue(std::int64_t& value, std::span<const EnumEntry> entries) const;
    static std::string EnumExpectation(std::span<const EnumEntry> entries);

    template <typename E>
    static std::vector<EnumEntry> ToEntries(std::span<const EnumName<E>> names) {
        std::vector<EnumEntry> entries;
        entries.reserve(names.size());
        for (const EnumName<E>& name : names)
            entries.push_back({name.Name, static_cast<std::int64_t>(name.Value)});
        return entries;
    }

    static std::string_view Expected(const int&) { return "an integer"; }
    static std::string_view Expected(const std::int64_t&) { return "an integer"; }
    static std::string_view Expected(const std::uint32_t&) { return "an integer >= 0"; }
    static std::string_view Expected(const float&) { return "a number"; }
    static std::string_view Expected(const double&) { return "a number"; }
    static std::string_view Expected(const bool&) { return "true or false"; }
    static std::string_view Expected(const std::string&) { return "a string"; }
    static std::string_view Expected(const glm::vec2&) { return "an array of 2 numbers"; }
    static std::string_view Expected(const glm::vec3&) { return "an array of 3 numbers"; }
    static std::string_view Expected(const glm::vec4&) {
        return "an array of 4 numbers or a colour \"#rrggbb\"";
    }
    static std::string_view Expected(const glm::ivec2&) { return "an array of 2 integers"; }
    static std::string_view Expected(const glm::ivec3&) { return "an array of 3 integers"; }
    static std::string_view Expected(const glm::quat&) {
        return "a rotation (Euler degrees [x, y, z] or a quaternion [x, y, z, w])";
    }

public:
    // What Read(key, value) says it expected of a value of this type ("a number", "true or false").
    template <typename T>
    requires requires(const T& v) { Expected(v); }
    static std::string_view ExpectationOf(const T& value) { return Expected(value); }

private:
    std::string _file;
    std::string _pointer;
    const nlohmann::json* _node = nullptr;
    Problems* _problems = nullptr;
    // Set once this cursor has reported its node as the wrong kind, so later reads stay quiet.
    mutable bool _kindReported = false;
};

template <typename E>
bool JsonReader::GetEnum(E& value, std::span<const EnumName<std::type_identity_t<E>>> names) const {
    const std::vector<EnumEntry> entries = ToEntries(names);
    std::int64_t raw = 0;
    if (!GetEnumValue(raw, entries)) return false;
    value = static_cast<E>(raw);
    return true;
}

}  // namespace Engine
