/*
 * Stores parameter values by hashed name and turns three of them into the rig's targets each
 * frame. Getters and setters share FindValue, which builds the value table from the reflected list
 * if that has not happened yet. Update hands the frame time to Evaluate, which reads the targets,
 * advances the rig and then applies the pose; Awake binds the rig beforehand.
 */
#include "engine/anim/Animator.h"

#include "engine/base/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

void Animator::RegisterComponent() {
    ComponentRegistry::Register<Animator>("Animator");
}

namespace {
// Hashed at compile time, so the lookups in Evaluate compare integers rather than strings.
constexpr int VelocityId = Animator::StringToHash(Animator::VelocityName);
constexpr int InteractId = Animator::StringToHash(Animator::InteractName);
constexpr int FlameOnId = Animator::StringToHash(Animator::FlameOnName);
}  // namespace

Animator::Animator()
    : _parameters{{VelocityName, AnimatorParameterType::Float, 0.f},
                  {InteractName, AnimatorParameterType::Bool, 0.f},
                  {FlameOnName, AnimatorParameterType::Bool, 0.f}} {}

void Animator::BuildValues() {
    // Reflected parameters may have been replaced by a prefab or a copy after construction, so the
    // id table is made on first use rather than in the constructor.
    _values.clear();
    _values.reserve(_parameters.size());
    for (const AnimatorParameter& p : _parameters) {
        const int id = StringToHash(p.Name);
        // When two names share an id the first one listed wins, and the later one's type and
        // default are ignored.
        bool duplicate = false;
        for (const Value& v : _values)
            duplicate = duplicate || v.Id == id;
        // A bool default is stored as exactly 0 or 1, so 0.5 becomes 1, while a float default of
        // 0.5 stays as it is.
        if (!duplicate)
            _values.push_back(
                {id, p.Type,
                 p.Type == AnimatorParameterType::Bool && p.DefaultValue != 0.f ? 1.f : p.DefaultValue});
    }
    _valuesBuilt = true;
}

const Animator::Value* Animator::FindValue(int id) const {
    // Even a const getter can fill the table here, when it is called before Awake.
    if (!_valuesBuilt) const_cast<Animator*>(this)->BuildValues();
    for (const Value& v : _values)
        if (v.Id == id) return &v;
    return nullptr;
}

void Animator::SetFloat(int id, float value) {
    if (Value* v = FindValue(id); v && v->Type == AnimatorParameterType::Float) v->Number = value;
}

void Animator::SetBool(int id, bool value) {
    if (Value* v = FindValue(id); v && v->Type == AnimatorParameterType::Bool) v->Number = value ? 1.f : 0.f;
}

float Animator::GetFloat(int id) const {
    const Value* v = FindValue(id);
    return v && v->Type == AnimatorParameterType::Float ? v->Number : 0.f;
}

bool Animator::GetBool(int id) const {
    const Value* v = FindValue(id);
    return v && v->Type == AnimatorParameterType::Bool && v->Number != 0.f;
}

void Animator::Awake() {
    // Rebuilding returns the parameters to their defaults, so values set before Awake are not
    // kept.
    BuildValues();
    Rebind();
}

void Animator::Rebind() {
    _rig.Bind(GetTransform());
}

void Animator::Update() {
    Evaluate(Time::DeltaTime());
}

void Animator::Evaluate(float dt) {
    RigTargets targets;
    targets.Speed = GetFloat(VelocityId);
    targets.Interact = GetBool(InteractId);
    targets.Aim = GetBool(FlameOnId);
    // With a speed of 0.5, a 0.02 s frame advances the rig by 0.01 s.
    _rig.Advance(dt * _speed, targets, _settings);
    _rig.Apply(_settings);
}

}  // namespace Engine
