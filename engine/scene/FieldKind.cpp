/*
 * Supports the field templates with the parts that need no type parameter: tracking the JSON
 * position, checking and describing limits, and wording faults. Scopes extend the context's shared
 * pointer while a nested value is read, and the report functions attach that pointer to their
 * messages. A fault is recorded rather than thrown, so reading can continue with the next field.
 */
#include "engine/scene/FieldKind.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Engine {

// Saves the length before appending, so the destructor can restore it. The key is escaped because
// a raw slash in it would read as another level.
FieldReadContext::Scope::Scope(FieldReadContext& context, std::string_view key)
    : _context(context), _length(context._pointer.size()) {
    context._pointer += '/';
    context._pointer += JsonReader::EscapeToken(key);
}

// With the pointer at "/components", index 0 gives "/components/0".
FieldReadContext::Scope::Scope(FieldReadContext& context, std::size_t index)
    : _context(context), _length(context._pointer.size()) {
    context._pointer += '/';
    context._pointer += std::to_string(index);
}

FieldReadContext::Scope::~Scope() {
    // Truncating to the saved length is right only if scopes end in reverse order of creation, as
    // nested locals do.
    _context._pointer.resize(_length);
}

void FieldReadContext::Problem(std::string_view expected) {
    _problems->Add(_file, _pointer, "expected " + std::string(expected));
}

// Never calls bind, so the Ref field keeps the value it had.
void FieldReadContext::ReadReference(const Json& json, const RefTarget& target,
                                     std::function<void(SceneObject*)>&& /*bind*/) {
    Problem("no reference to a " + target.TypeName() + " here (only prefabs hold them), got " +
            Describe(json));
}

std::string FieldReadContext::TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence free as the deleter. If it fails, the raw
    // type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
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

// ---- Limits -------------------------------------------------------------------------------------------

namespace {
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
}  // namespace

// Bounds are compared so that NaN fails every numeric rule. NotBlank puts no restriction on a
// number.
bool Limit::Holds(double value) const {
    switch (Rule) {
        case Kind::AtLeast:
            return value >= Min;
        case Kind::Above:
            return value > Min;
        case Kind::InRange:
            return value >= Min && value <= Max;
        case Kind::Between:
            return value > Min && value < Max;
        case Kind::NotBlank:
            return true;
    }
    return false;
}

bool Limit::Holds(const std::string& text) const {
    if (Rule == Kind::NotBlank) return text.find_first_not_of(" \t\r\n") != std::string::npos;
    // A numeric rule on a string bounds its length in bytes, not characters: AtLeast(3) accepts
    // "abc" and refuses "ab".
    return Holds(static_cast<double>(text.size()));
}

std::string Limit::Describe(bool integer) const {
    // A custom description replaces the whole text, including the integer or number wording.
    if (!What.empty()) return std::string(What);
    std::string kind = integer ? "an integer" : "a number";
    switch (Rule) {
        case Kind::AtLeast:
            return kind + " >= " + Number(Min);
        case Kind::Above:
            return kind + " > " + Number(Min);
        case Kind::InRange:
            return kind + " in [" + Number(Min) + ", " + Number(Max) + "]";
        case Kind::Between:
            return kind + " in (" + Number(Min) + ", " + Number(Max) + ")";
        case Kind::NotBlank:
            return "a string with text in it";
    }
    return kind;
}

// ---- Records ------------------------------------------------------------------------------------------

JsonFieldReader::JsonFieldReader(FieldReadContext& context, const Json& object,
                                 std::vector<std::string_view> ignoredKeys)
    : _context(context), _object(object), _seen(std::move(ignoredKeys)) {}

// Call this after Reflect: the seen list grows as fields are visited, and a key not yet visited
// would be reported as unknown. A value that is not an object has no keys to check.
void JsonFieldReader::ReportUnknownKeys() {
    if (!_object.is_object()) return;
    _context.At(_object).RejectUnknownKeys(std::span<const std::string_view>(_seen));
}

// Runs before Field opens its scope, so the pointer still names the enclosing object and the key
// is passed separately.
void JsonFieldReader::ReportMissing(std::string_view name, std::string_view expected) {
    _context.At(_object).ProblemAt(name, "expected " + std::string(expected) + ", but the key is missing");
}

// Runs inside the field's scope, so the pointer already names the field. For InRange(2, 256) on an
// integer field, 300 gives "expected an integer in [2, 256], got 300".
void JsonFieldReader::ReportLimit(const Json& json, const Limit& limit, bool integer) {
    _context.Problem(limit.Describe(integer) + ", got " + FieldReadContext::Describe(json));
}

}  // namespace Engine
