// A gun: its template, caption, shop icon and price, and the purchase rules of the gun shop. Entry 0 is
// the gun the player starts with.
#pragma once

#include <string>

#include "core/db/IIndexedEntry.h"
#include "engine/scene/FieldLimit.h"
#include "game/db/AssetRef.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/SerializedResource.h"

namespace Tessel::Pellow {

class DbLoader;
class GlobalState;

class GunDescription : public Corvane::Core::IIndexedEntry {
public:
    using Resource = Systems::SerializedResource<Systems::CurrencyType>;

    const TemplateRef<Tessel::Pellow::View::GunView>& View() const { return _view; }
    const std::string& CaptionKey() const { return _captionKey; }
    // The gun's name as the gun shop shows it.
    const std::string& Caption() const { return _caption; }
    const AssetRef<Engine::Gfx::Sprite>& Icon() const { return _icon; }
    const Resource& Price() const { return _price; }
    int Id() const { return _id; }

    void InitIndex(int id) override { _id = id; }

    // Whether the player holds the gun's price in its currency.
    static bool Available(const GlobalState& state, const GunDescription& gun);
    // Marks the gun owned and queues the payment of its price. Equipping it is the caller's part.
    static void Purchase(GlobalState& state, const GunDescription& gun);
    // Queues the payment of `amount` of `currency`, as every purchase pays.
    static void SendMoneyMessage(Systems::CurrencyType currency, int amount);

    // The values of a gun file; its view, icon and price are read by the loader as references.
    template <class V>
    void Reflect(V& v) {
        v.Field("_captionKey", _captionKey);
        v.Field("_caption", _caption, Engine::NotBlank());
    }

private:
    friend class DbLoader;

    TemplateRef<Tessel::Pellow::View::GunView> _view;
    std::string _captionKey;
    std::string _caption;
    AssetRef<Engine::Gfx::Sprite> _icon;
    Resource _price{};
    int _id = 0;
};

}  // namespace Tessel::Pellow
