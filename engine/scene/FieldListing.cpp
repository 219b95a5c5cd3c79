/*
 * Builds the dotted field names and the kind texts that the templates in the header put into their
 * rows.
 */
#include "engine/scene/FieldListing.h"

namespace Engine {

// Returns the full name so that Field can build the next prefix from it: with _prefix "outer." the
// name "inner" becomes "outer.inner".
std::string FieldListing::Add(std::string_view name, std::string kind) {
    std::string full = _prefix;
    full += name;
    Rows.push_back({full, std::move(kind)});
    return full;
}

std::string FieldListing::Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

// Keeps what follows the last "::", so "A::B::Door" is listed as "Door"; a target named just
// Component becomes "a component".
std::string FieldListing::RefKind(const std::string& target) {
    const std::size_t colon = target.rfind("::");
    const std::string name = colon == std::string::npos ? target : target.substr(colon + 2);
    return "reference to " + (name == "Component" ? std::string("a component") : name) +
           ": path from the prefab root, template file, or null";
}

std::string FieldListing::EnumKind(const std::vector<std::string_view>& names) {
    std::string text = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += '"';
        text += names[i];
        text += '"';
    }
    return text + " (or its number)";
}

}  // namespace Engine
