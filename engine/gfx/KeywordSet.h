// A small set of enabled shader keywords (by keyword id, see Shader::KeywordToID), kept sorted so
// materials and the global keyword state compare and look up cheaply.
#pragma once

#include <algorithm>
#include <vector>

namespace Engine::Gfx {

class KeywordSet {
public:
    void Enable(int id) {
        auto it = std::lower_bound(_ids.begin(), _ids.end(), id);
        if (it == _ids.end() || *it != id) _ids.insert(it, id);
    }
    void Disable(int id) {
        auto it = std::lower_bound(_ids.begin(), _ids.end(), id);
        if (it != _ids.end() && *it == id) _ids.erase(it);
    }
    void Set(int id, bool on) { on ? Enable(id) : Disable(id); }
    bool Contains(int id) const { return std::binary_search(_ids.begin(), _ids.end(), id); }
    void Clear() { _ids.clear(); }
    bool Empty() const { return _ids.empty(); }
    const std::vector<int>& Ids() const { return _ids; }
    friend bool operator==(const KeywordSet&, const KeywordSet&) = default;

private:
    std::vector<int> _ids;
};

}  // namespace Engine::Gfx
