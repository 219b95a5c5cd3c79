// The common part of an exchanger description (an entry of the exchanger table): the use and leave
// circles, the operation time and the building's template. Kinds derive from it and add their rate.
#pragma once

#include "core/db/IIndexedEntry.h"
#include "engine/scene/FieldLimit.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/view/ExchangerUIInfo.h"

namespace Tessel::Pellow {

class DbLoader;
class GlobalState;
class UIDb;

class ExchangerDescriptionBase : public Corvane::Core::IIndexedEntry {
public:
    ~ExchangerDescriptionBase() override = default;

    int Id() const { return _id; }
    float OperationDuration() const { return _operationDuration; }
    float UseRadius() const { return _useRadius; }
    float LeaveRadius() const { return _leaveRadius; }
    const TemplateRef<Tessel::Pellow::View::ExchangerView>& ExchangerView() const { return _exchangerView; }

    void InitIndex(int id) final { _id = id; }

    // Whether the player can make one trade here now. The exchange system only scans and paces;
    // what a trade needs and what it does belong to the kind.
    virtual bool CanExchange(const GlobalState& state) const = 0;
    // One trade for the exchanger at `exchangerId` of the battle state's list: pushes its resource
    // event, which the level life cycle applies later in the frame.
    virtual void Exchange(GlobalState& state, int exchangerId) const = 0;
    // The data of the world label beside the building; each kind describes its own trade.
    virtual View::ExchangerUIInfo BuildData(const UIDb& db) const = 0;

protected:
    // Only kinds are made.
    ExchangerDescriptionBase() = default;

public:
    // The values every exchanger file holds; its view is read by the loader as a reference.
    template <class V>
    void Reflect(V& v) {
        v.Field("_operationDuration", _operationDuration, Engine::AtLeast(0));
        v.Field("_useRadius", _useRadius, Engine::Above(0));
        v.Field("_leaveRadius", _leaveRadius, Engine::AtLeast(0));
    }

private:
    friend class DbLoader;

    float _operationDuration = 0.0f;  // seconds; not part of trading, which is paced by the process delay
    float _useRadius = 0.0f;
    float _leaveRadius = 0.0f;
    TemplateRef<Tessel::Pellow::View::ExchangerView> _exchangerView;
    int _id = 0;
};

}  // namespace Tessel::Pellow
