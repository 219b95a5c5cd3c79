// The camera fly-over of the field: its view, speed and angle, the building highlights and the short
// show at every level start. Init binds the highlight pools to their templates.
#pragma once

#include <glm/vec4.hpp>

#include "core/AnimationCurve.h"
#include "engine/scene/FieldLimit.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"

namespace Tessel::Pellow {

class DbLoader;

class ObserveSettings {
public:
    glm::vec4 CameraOffset{0.0f};  // xyz: camera offset of the fly-over view; w: its field of view, degrees
    float CameraSpeed = 0.0f;      // travel speed of the fly-over moves
    float ObserveAngle = 0.0f;     // pitch of the fly-over view, degrees
    float SheepHighlightTime = 0.0f;             // not read
    float BuildingsHighlithTime = 0.0f;          // seconds the buildings stay highlighted
    Corvane::Core::AnimationCurve Interpolator;  // highlight animation over normalised time
    float TinyShowDuration = 0.0f;               // seconds of the short fly-over at level start

    const TemplateRef<View::CircleHighlight>& CircleHighlight() const { return _circleHighlight; }
    const TemplateRef<View::RectHighlight>& BuildingHighlight() const { return _buildingHighlight; }

    // Binds the CircleHighlight pool to the circle template and the RectHighlight pool to the building
    // template (both checked when the configuration was loaded).
    void Init();

    // The values of the settings file; the highlight templates are read by the loader as references.
    template <class V>
    void Reflect(V& v) {
        v.Field("CameraOffset", CameraOffset);
        v.Field("CameraSpeed", CameraSpeed, Engine::AtLeast(0));
        v.Field("ObserveAngle", ObserveAngle, Engine::InRange(-90, 90));
        v.Field("SheepHighlightTime", SheepHighlightTime, Engine::AtLeast(0));
        v.Field("BuildingsHighlithTime", BuildingsHighlithTime, Engine::AtLeast(0));
        v.Field("Interpolator", Interpolator);
        v.Field("TinyShowDuration", TinyShowDuration, Engine::AtLeast(0));
    }

private:
    friend class DbLoader;

    TemplateRef<Tessel::Pellow::View::CircleHighlight> _circleHighlight;
    TemplateRef<Tessel::Pellow::View::RectHighlight> _buildingHighlight;
};

}  // namespace Tessel::Pellow
