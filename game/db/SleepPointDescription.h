// A sleep point: its template, its circle and its world label.
#pragma once

#include <string>

#include "core/db/IIndexedEntry.h"
#include "engine/scene/FieldLimit.h"
#include "game/db/ExchangerUIPlacement.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/view/ExchangerUIInfo.h"

namespace Tessel::Pellow {

class DbLoader;

class SleepPointDescription : public Corvane::Core::IIndexedEntry {
public:
    const TemplateRef<Tessel::Pellow::View::SleepPointView>& View() const { return _view; }
    float UseRadius() const { return _useRadius; }
    const std::string& CaptionKey() const { return _captionKey; }
    const ExchangerUIPlacement& UIPlacement() const { return _uiPlacement; }
    int Id() const { return _id; }

    void InitIndex(int id) override { _id = id; }

    // A caption only, like a shop's.
    View::ExchangerUIInfo BuildUIData() const;

    // The values of a sleep point file; its view is read by the loader as a reference.
    template <class V>
    void Reflect(V& v) {
        v.Field("_useRadius", _useRadius, Engine::Above(0));
        v.Field("_captionKey", _captionKey);
        v.Field("_uiPlacement", _uiPlacement);
    }

private:
    friend class DbLoader;

    TemplateRef<Tessel::Pellow::View::SleepPointView> _view;
    float _useRadius = 0.0f;
    std::string _captionKey;
    ExchangerUIPlacement _uiPlacement;
    int _id = 0;
};

}  // namespace Tessel::Pellow
