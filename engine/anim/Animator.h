// Animator: a scene component with named float and bool parameters that drives the figure's procedural
// rig (see ProceduralRig.h) once per frame.
//
// Usage:
//   static const int Velocity = Engine::Animator::StringToHash("Velocity");   // look ids up once
//   animator.SetFloat(Velocity, 0.7f);
//   animator.SetBool(Engine::Animator::StringToHash("FlameOn"), true);
// The rig reads the parameters "Velocity" (float, 0..1: walk blends into run), "Interact" (bool) and
// "FlameOn" (bool: the aim pose) and eases between states, so a parameter change never snaps the pose.
// A new animator has exactly these three parameters; a prefab may list others in `_parameters`.
// Setting or reading an id the animator does not have (or of the other type) does nothing and reads as
// 0 / false, as with a missing parameter in any animator.
// The parts are found by name under the animator's object when it wakes (Awake); call Rebind() after
// changing the figure's hierarchy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ProceduralRig.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

enum class AnimatorParameterType : uint8_t { Float, Bool };

template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr std::pair<const char*, AnimatorParameterType> Values[] = {
        {"Float", AnimatorParameterType::Float}, {"Bool", AnimatorParameterType::Bool}};
};

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Float;
    float DefaultValue = 0.f;  // a bool parameter is true when this is not 0

    template <class V>
    void Reflect(V& v) {
        v.Field("Name", Name);
        v.Field("Type", Type);
        v.Field("DefaultValue", DefaultValue);
    }
};

class Animator : public Component {
public:
    static constexpr const char* VelocityName = "Velocity";
    static constexpr const char* InteractName = "Interact";
    static constexpr const char* FlameOnName = "FlameOn";

    // Makes the type known to prefab files under the name "Animator".
    static void RegisterComponent();

    // A stable 32-bit id of a parameter name (FNV-1a), the same in every run and build.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    Animator();

    template <class V>
    void Reflect(V& v) {
        v.Field("_parameters", _parameters);
        v.Field("_rig", _settings);
        v.Field("_speed", _speed);
    }

    void SetFloat(int id, float value);
    void SetBool(int id, bool value);
    float GetFloat(int id) const;
    bool GetBool(int id) const;
    bool HasParameter(int id) const { return FindValue(id) != nullptr; }

    // Playback speed of the rig's clock (1 = real time).
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // Advances the rig by dt seconds (times Speed) and poses the parts. Update calls it every frame
    // with the game's frame time.
    void Evaluate(float dt);
    void Rebind();
    const ProceduralRig& Rig() const { return _rig; }
    RigSettings& Settings() { return _settings; }

protected:
    void Awake() override;
    void Update() override;

private:
    struct Value {
        int Id;
        AnimatorParameterType Type;
        float Number;
    };
    const Value* FindValue(int id) const;
    Value* FindValue(int id) { return const_cast<Value*>(static_cast<const Animator*>(this)->FindValue(id)); }
    void BuildValues();

    std::vector<AnimatorParameter> _parameters;
    RigSettings _settings;
    float _speed = 1.f;

    std::vector<Value> _values;  // one per parameter, ids hashed once
    bool _valuesBuilt = false;
    ProceduralRig _rig;
};

}  // namespace Engine
