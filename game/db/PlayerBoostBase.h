// The common part of a boost sold in the bonus shop (an entry of the boost table): how often it can be
// bought, its icon, caption and price. Kinds derive from it and add their effect's amounts.
#pragma once

#include <string>

#include "core/db/IIndexedEntry.h"
#include "game/db/AssetRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/SerializedResource.h"

namespace Tessel::Pellow {

class DbLoader;

class PlayerBoostBase : public Corvane::Core::IIndexedEntry {
public:
    using Resource = Systems::SerializedResource<Systems::CurrencyType>;

    ~PlayerBoostBase() override = default;

    // Price currency and amount; how the amount turns into the price of a purchase depends on the kind.
    Resource Price{};
    // Price of the first purchase, for kinds whose price grows.
    int BasePrice = 0;

    int Id() const { return _id; }
    int Quantity() const { return _quantity; }
    Systems::CurrencyType Currency() const { return Price.Currency; }
    const AssetRef<Engine::Gfx::Sprite>& Icon() const { return _icon; }
    const std::string& Caption() const { return _caption; }

    void InitIndex(int id) final { _id = id; }

protected:
    // Only kinds are made.
    PlayerBoostBase() = default;

private:
    friend class DbLoader;

    int _quantity = 0;
    AssetRef<Engine::Gfx::Sprite> _icon;
    std::string _caption;
    int _id = 0;
};

}  // namespace Tessel::Pellow
