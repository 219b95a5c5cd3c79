// A resource machine: fills from one currency, stores and outputs another through a loot point of its
// own. The configuration root does not reference a machine table, so no level places one.
#pragma once

#include "core/db/IIndexedEntry.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/SerializedResource.h"

namespace Tessel::Pellow {

class DbLoader;

class ResourceMachineDescription : public Corvane::Core::IIndexedEntry {
public:
    using Resource = Systems::SerializedResource<Systems::CurrencyType>;

    const Resource& From() const { return _from; }
    int FillOnce() const { return _fillOnce; }
    const Resource& To() const { return _to; }
    int StorageCapacity() const { return _storageCapacity; }
    float FillDuration() const { return _fillDuration; }
    float ProgressTime() const { return _progressTime; }
    float LeaveRadius() const { return _leaveRadius; }
    int LootPointCapacity() const { return _lootPointCapacity; }
    float LootPointUseRadius() const { return _lootPointUseRadius; }
    const TemplateRef<Tessel::Pellow::View::ResourceMachineView>& Machine() const { return _machine; }
    const TemplateRef<Tessel::Pellow::View::LootPointView>& LootPoint() const { return _lootPoint; }
    int Id() const { return _id; }

    void InitIndex(int id) override { _id = id; }

private:
    friend class DbLoader;

    Resource _from{};
    int _fillOnce = 0;
    Resource _to{};
    int _storageCapacity = 0;
    float _fillDuration = 0.0f;
    float _progressTime = 0.0f;
    float _leaveRadius = 0.0f;
    int _lootPointCapacity = 0;
    float _lootPointUseRadius = 0.0f;
    TemplateRef<Tessel::Pellow::View::ResourceMachineView> _machine;
    TemplateRef<Tessel::Pellow::View::LootPointView> _lootPoint;
    int _id = 0;
};

}  // namespace Tessel::Pellow
