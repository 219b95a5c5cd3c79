// A shop building: what it sells, its circle, its template and its world label.
#pragma once

#include <string>

#include "core/db/IIndexedEntry.h"
#include "engine/scene/FieldLimit.h"
#include "game/db/ExchangerUIPlacement.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/shops/ShopType.h"
#include "game/view/ExchangerUIInfo.h"

namespace Tessel::Pellow {

class DbLoader;

class ShopDescription : public Corvane::Core::IIndexedEntry {
public:
    float UseRadius() const { return _useRadius; }
    Systems::ShopType Type() const { return _type; }
    const TemplateRef<Tessel::Pellow::View::ShopView>& View() const { return _view; }
    const std::string& CaptionKey() const { return _captionKey; }
    const ExchangerUIPlacement& UIPlacement() const { return _uiPlacement; }
    int Id() const { return _id; }

    void InitIndex(int id) override { _id = id; }

    // A caption only: a shop shows no icon and no price on its label.
    View::ExchangerUIInfo BuildUIData() const;

    // The values of a shop file; its view is a reference and its type a shop kind (not None), both
    // read by the loader.
    template <class V>
    void Reflect(V& v) {
        v.Field("_useRadius", _useRadius, Engine::Above(0));
        v.Field("_captionKey", _captionKey);
        v.Field("_uiPlacement", _uiPlacement);
    }

private:
    friend class DbLoader;

    float _useRadius = 0.0f;
    Systems::ShopType _type{};
    TemplateRef<Tessel::Pellow::View::ShopView> _view;
    std::string _captionKey;
    ExchangerUIPlacement _uiPlacement;
    int _id = 0;
};

}  // namespace Tessel::Pellow
