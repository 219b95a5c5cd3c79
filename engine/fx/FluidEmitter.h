// FluidEmitter: marks an object as a source of flame for every FluidFlame whose volume it is inside.
// The emitter pushes along its own up axis; a container it is not inside ignores it, so moving an
// emitter out of reach (the gun lifts its emitters 100 units when the fire is off) lets the flame die.
//
// Usage: put it on the emitter objects of a gun (prefab fields _radius, _density, _temperature, _force).
// Every enabled emitter on an active object is listed in Active() for the containers to read.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace Engine {

class FluidEmitter : public Component {
public:
    // Makes the type known to prefab files under the name "FluidEmitter".
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_radius", _radius);
        v.Field("_density", _density);
        v.Field("_temperature", _temperature);
        v.Field("_force", _force);
    }

    float Radius() const { return _radius; }        // world units
    float DensityRate() const { return _density; }  // smoke per second at the centre
    float TemperatureRate() const { return _temperature; }
    float Force() const { return _force; }  // acceleration along up, world units per s^2
    void Set(float radius, float density, float temperature, float force) {
        _radius = radius;
        _density = density;
        _temperature = temperature;
        _force = force;
    }

    static const std::vector<FluidEmitter*>& Active();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _radius = 0.06f;
    float _density = 6.f;
    float _temperature = 14.f;
    float _force = 4.f;
};

}  // namespace Engine
