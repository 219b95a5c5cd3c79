#include "engine/scene/FieldKind.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/math/MathUtil.h"

namespace Engine {

namespace {
// JSON pointer escaping: '~' -> "~0", '/' -> "~1".
void AppendEscaped(std::string& pointer, std::string_view key) {
    pointer += '/';
    for (char c : key) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa" -> colour in [0, 1]; false when malformed.
bool ParseColour(const std::string& text, glm::vec4& colour) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    colour = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}
}  // namespace

FieldReadContext::Scope::Scope(FieldReadContext& context, std::string_view key)
    : _context(context), _length(context._pointer.size()) {
    AppendEscaped(context._pointer, key);
}

FieldReadContext::Scope::Scope(FieldReadContext& context, std::size_t index)
    : _context(context), _length(context._pointer.size()) {
    context._pointer += '/';
    context._pointer += std::to_string(index);
}

FieldReadContext::Scope::~Scope() {
    _context._pointer.resize(_length);
}

std::string FieldReadContext::TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string FieldReadContext::Describe(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array of " + std::to_string(json.size());
        case Json::value_t::string: {
            std::string text = json.get<std::string>();
            if (text.size() > 40) text = text.substr(0, 37) + "...";
            return "\"" + text + "\"";
        }
        default:
            return json.dump();
    }
}

std::string RefTarget::TypeName() const {
    switch (TargetKind) {
        case Kind::GameObject:
            return "GameObject";
        case Kind::Transform:
            return "Transform";
        case Kind::Component:
            return ComponentKind ? ComponentKind->Name : "component";
    }
    return "object";
}

JsonFieldReader::JsonFieldReader(FieldReadContext& context, const Json& object, std::string typeName,
                                 std::vector<std::string_view> ignoredKeys)
    : _context(context), _object(object), _typeName(std::move(typeName)), _seen(std::move(ignoredKeys)) {}

void JsonFieldReader::ReportUnknownKeys() {
    if (!_object.is_object()) return;
    for (const auto& [key, value] : _object.items()) {
        if (std::find(_seen.begin(), _seen.end(), key) != _seen.end()) continue;
        FieldReadContext::Scope scope(_context, key);
        _context.Problem("a field of " + _typeName + ", got unknown field \"" + key + "\"");
    }
}

void FieldKind<bool>::Read(FieldReadContext& context, const Json& json, bool& field) {
    if (json.is_boolean())
        field = json.get<bool>();
    else
        context.Problem("true or false, got " + FieldReadContext::Describe(json));
}

void FieldKind<std::string>::Read(FieldReadContext& context, const Json& json, std::string& field) {
    if (json.is_string())
        field = json.get<std::string>();
    else
        context.Problem("a string, got " + FieldReadContext::Describe(json));
}

namespace Detail {
bool ReadIntegerIn(FieldReadContext& context, const Json& json, int64_t min, int64_t max, int64_t& value) {
    bool ok = false;
    if (json.is_number_unsigned()) {
        const uint64_t u = json.get<uint64_t>();
        ok = u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        value = static_cast<int64_t>(u);
    } else if (json.is_number_integer()) {
        ok = true;
        value = json.get<int64_t>();
    }
    if (ok && value >= min && value <= max) return true;
    context.Problem("an integer in [" + std::to_string(min) + ", " + std::to_string(max) + "], got " +
                    FieldReadContext::Describe(json));
    return false;
}

bool ReadNumber(FieldReadContext& context, const Json& json, double& value) {
    if (json.is_number()) {
        value = json.get<double>();
        return true;
    }
    context.Problem("a number, got " + FieldReadContext::Describe(json));
    return false;
}

bool ReadEnumNumber(FieldReadContext& context, const Json& json, int64_t& value) {
    if (json.is_number_integer()) {
        value = json.get<int64_t>();
        return true;
    }
    context.Problem("an enum value (integer or name), got " + FieldReadContext::Describe(json));
    return false;
}

bool ReadFloats(FieldReadContext& context, const Json& json, int count, float* out) {
    bool ok = json.is_array() && static_cast<int>(json.size()) == count;
    for (int i = 0; ok && i < count; ++i)
        ok = json[static_cast<size_t>(i)].is_number();
    if (!ok) {
        context.Problem("an array of " + std::to_string(count) + " numbers, got " +
                        FieldReadContext::Describe(json));
        return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = json[static_cast<size_t>(i)].get<float>();
    return true;
}

bool ReadInts(FieldReadContext& context, const Json& json, int count, int* out) {
    bool ok = json.is_array() && static_cast<int>(json.size()) == count;
    for (int i = 0; ok && i < count; ++i)
        ok = json[static_cast<size_t>(i)].is_number_integer();
    if (!ok) {
        context.Problem("an array of " + std::to_string(count) + " integers, got " +
                        FieldReadContext::Describe(json));
        return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = json[static_cast<size_t>(i)].get<int>();
    return true;
}
}  // namespace Detail

template <int N>
void FieldKind<glm::vec<N, float, glm::defaultp>>::Read(FieldReadContext& context, const Json& json,
                                                        glm::vec<N, float, glm::defaultp>& field) {
    if constexpr (N == 4) {
        if (json.is_string()) {
            glm::vec4 colour;
            if (ParseColour(json.get<std::string>(), colour))
                field = colour;
            else
                context.Problem("a colour \"#rrggbb\" or \"#rrggbbaa\", got " +
                                FieldReadContext::Describe(json));
            return;
        }
    }
    float values[N];
    if (Detail::ReadFloats(context, json, N, values))
        for (int i = 0; i < N; ++i)
            field[i] = values[i];
}
template struct FieldKind<glm::vec2>;
template struct FieldKind<glm::vec3>;
template struct FieldKind<glm::vec4>;

void FieldKind<glm::quat>::Read(FieldReadContext& context, const Json& json, glm::quat& field) {
    if (json.is_array() && json.size() == 4) {
        float v[4];
        if (!Detail::ReadFloats(context, json, 4, v)) return;
        const glm::quat q(v[3], v[0], v[1], v[2]);
        const float length = glm::length(q);
        if (length > 0.0f && std::isfinite(length))
            field = q / length;
        else
            context.Problem("a non-zero quaternion [x, y, z, w], got " + json.dump());
        return;
    }
    if (!json.is_array() || json.size() != 3) {
        context.Problem("Euler angles [x, y, z] in degrees, got " + FieldReadContext::Describe(json));
        return;
    }
    float degrees[3];
    if (Detail::ReadFloats(context, json, 3, degrees))
        field = Math::EulerToQuaternion({degrees[0], degrees[1], degrees[2]});
}

}  // namespace Engine
