// The idle rows of a shop screen. Closing the screen hands every row back last to first, so the next
// show pops them in their former order and each id gets the row it had; a row destroyed from outside
// is simply gone.
#pragma once

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"

namespace Tessel::Pellow::UI {

template <class Row>
class ShopRowPool {
public:
    // An idle row, or a fresh copy of `model`; null when neither exists.
    Row* Next(const Row* model) {
        while (!_rows.empty()) {
            Engine::Ref<Row> row = _rows.back();
            _rows.pop_back();
            if (row) return row.Get();
        }
        if (model == nullptr) return nullptr;
        return &model->GetGameObject().GetScene().Instantiate(*model);
    }
    // Takes every row of `inUse` back and empties it.
    void TakeBack(std::vector<Engine::Ref<Row>>& inUse) {
        for (auto it = inUse.rbegin(); it != inUse.rend(); ++it)
            _rows.push_back(*it);
        inUse.clear();
    }
    int Count() const { return static_cast<int>(_rows.size()); }

private:
    std::vector<Engine::Ref<Row>> _rows;  // back() is the top
};

}  // namespace Tessel::Pellow::UI
