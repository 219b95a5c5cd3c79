// A typed reference to a template (an inactive prefab tree loaded from assets/prefabs/): the loaded
// template object plus the component type the configuration expects on its root.
//
// Get() yields the expected part: the object itself (T = Engine::GameObject), its transform
// (T = Engine::Transform) or the root's component of type T (any component type; the type must be
// complete where Get() is called). The loader checks that the prefab exists and, when a component of the
// expected name is registered, that the template's root carries it.
#pragma once

#include <string>
#include <type_traits>

#include "core/db/IIndexedEntry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Tessel::Pellow {

template <class T>
struct TemplateRef {
    using Type = T;

    std::string Path;                        // "prefabs/camp/BonusShop.json"; empty when authored as null
    std::string ComponentName;               // the component the template is meant to carry, for messages
    Engine::Ref<Engine::GameObject> Object;  // the template's root; reads absent once destroyed

    Engine::GameObject* Template() const { return Object.Get(); }
    explicit operator bool() const { return static_cast<bool>(Object); }

    T* Get() const {
        Engine::GameObject* root = Object.Get();
        if (root == nullptr) return nullptr;
        if constexpr (std::is_same_v<T, Engine::GameObject>) {
            return root;
        } else if constexpr (std::is_same_v<T, Engine::Transform>) {
            return &root->GetTransform();
        } else {
            return root->GetComponent<T>();
        }
    }
};

// A template that is itself a table entry (the popup templates of the UI database): numbering it
// numbers every component of its root that is an indexed entry, so the popup component learns its id
// without this table knowing its type.
template <class T>
class IndexedTemplate : public TemplateRef<T>, public Corvane::Core::IIndexedEntry {
public:
    int Id() const { return _id; }

    void InitIndex(int id) override {
        _id = id;
        if (Engine::GameObject* root = this->Object.Get()) {
            for (int i = 0; i < root->ComponentCount(); ++i) {
                if (auto* entry = dynamic_cast<Corvane::Core::IIndexedEntry*>(root->GetComponentAt(i)))
                    entry->InitIndex(id);
            }
        }
    }

private:
    int _id = 0;
};

}  // namespace Tessel::Pellow
