// Components by name: maps the type names used in prefab files ("ExchangerView") to a factory and a
// field reader built from the type's Reflect description.
//
// Usage, once at start-up for every component a prefab may carry:
//   Engine::ComponentRegistry::Register<ExchangerView>("ExchangerView");
// then PrefabLoader finds types with Find("ExchangerView"). Registering the same type again under the
// same name does nothing; a name already taken by another type is refused and logged (the first
// registration stays). Main thread only; the registry lives for the whole process.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/FieldKind.h"
#include "engine/scene/FieldListing.h"
#include "engine/scene/GameObject.h"

namespace Engine {

class ComponentRegistry {
public:
    template <class T>
    static bool Register(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>, "Register<T>: T must derive from Engine::Component");
        ComponentType& type = ComponentType::Of<T>();
        if constexpr (Reflectable<T>) {
            type.ReadFields = [](Component& component, FieldReadContext& context, const void* json) {
                JsonFieldReader reader(context, *static_cast<const Json*>(json), {"type"});
                static_cast<T&>(component).Reflect(reader);
                reader.ReportUnknownKeys();
            };
            type.ListFields = [](FieldListing& listing) {
                std::unique_ptr<Component> defaults(ComponentType::Of<T>().Create());
                static_cast<T&>(*defaults).Reflect(listing);
            };
        } else {
            type.ReadFields = [](Component&, FieldReadContext& context, const void* json) {
                JsonFieldReader reader(context, *static_cast<const Json*>(json), {"type"});
                reader.ReportUnknownKeys();
            };
        }
        return Add(name, type);
    }

    // nullptr when no type has that name.
    static const ComponentType* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static bool Add(std::string_view name, ComponentType& type);
};

}  // namespace Engine
