// The common part of a boost sold in the bonus shop (an entry of the boost table): how often it can be
// bought, its icon, caption and price, and the operations a purchase runs. Kinds derive from it and
// add their effect's amounts, their price rule and their effect.
#pragma once

#include <string>

#include "core/db/IIndexedEntry.h"
#include "engine/scene/FieldLimit.h"
#include "game/db/AssetRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/SerializedResource.h"

namespace Tessel::Pellow {

class DbLoader;
class GlobalState;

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
    // What one purchase gives, as the shop row says it ("Bag +5").
    const std::string& Effect() const { return _effect; }

    void InitIndex(int id) final { _id = id; }

    // The rule every kind follows: not bought `Quantity` times yet, and the player holds the price of
    // the next purchase in its currency.
    static bool Available(const GlobalState& state, const PlayerBoostBase& boost);
    // Queues the payment of `amount` of `currency` (a purchase: no world source). The level life cycle
    // takes it off the counts the next time it applies resource events.
    static void SendMoneyMessage(Systems::CurrencyType currency, int amount);

    virtual bool Available(const GlobalState& state) const;
    // The price of the next purchase after `level` purchases: the price amount, unless the kind says
    // otherwise.
    virtual int CalculatePrice(int level) const;
    // Charges the price of the next purchase and applies the effect. The caller counts the purchase
    // afterwards, so the level read here is the one before it.
    virtual void Apply(GlobalState& state) const = 0;

    // How many times the player has bought this boost so far.
    int Level(const GlobalState& state) const;

protected:
    // Only kinds are made.
    PlayerBoostBase() = default;

    // The charge part of Apply: the price at the current level, in the boost's currency.
    void Charge(const GlobalState& state) const;

public:
    // The values every boost file holds; its icon and price are read by the loader as references,
    // and each kind adds its own values in its own Reflect.
    template <class V>
    void Reflect(V& v) {
        v.Field("_quantity", _quantity, Engine::AtLeast(0));
        v.Field("_caption", _caption, Engine::NotBlank());
        v.Field("_effect", _effect, Engine::NotBlank());
        v.Field("BasePrice", BasePrice, Engine::AtLeast(0));
    }

private:
    friend class DbLoader;

    int _quantity = 0;
    AssetRef<Engine::Gfx::Sprite> _icon;
    std::string _caption;
    std::string _effect;
    int _id = 0;
};

}  // namespace Tessel::Pellow
