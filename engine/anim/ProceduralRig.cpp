#include "engine/anim/ProceduralRig.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/GameObject.h"

namespace Engine {

namespace {

Transform* FindByName(Transform& t, std::string_view name) {
    if (t.GetGameObject().Name() == name) return &t;
    for (int i = 0; i < t.ChildCount(); ++i)
        if (Transform* found = FindByName(*t.GetChild(i), name)) return found;
    return nullptr;
}

float Ease(float current, float target, float dt, float blendTime) {
    if (!(blendTime > 0.f)) return target;
    return current + (target - current) * (1.f - std::exp(-dt / blendTime));
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void ProceduralRig::Bind(Transform& root) {
    for (int i = 0; i < RigPartCount; ++i) {
        Bound& b = _parts[i];
        // The root itself is not a part: a figure whose root is called "Body" still gets a separate body.
        Transform* found = nullptr;
        for (int c = 0; c < root.ChildCount() && !found; ++c)
            found = FindByName(*root.GetChild(c), PartNames[i]);
        b.Part = found;
        if (found) {
            b.RestPosition = found->LocalPosition();
            b.RestRotation = found->LocalRotation();
        }
    }
}

void ProceduralRig::Advance(float dt, const RigTargets& targets, const RigSettings& s) {
    if (!(dt > 0.f)) return;
    const float speed = std::isfinite(targets.Speed) ? std::clamp(targets.Speed, 0.f, 1.f) : 0.f;
    _move = Ease(_move, speed, dt, s.BlendTime);
    _interact = Ease(_interact, targets.Interact ? 1.f : 0.f, dt, s.BlendTime);
    _aim = Ease(_aim, targets.Aim ? 1.f : 0.f, dt, s.BlendTime);
    _time = std::fmod(_time + dt, 3600.f);
    const float cadence = Lerp(s.WalkCadence, s.RunCadence, _move);
    _phase = std::fmod(_phase + glm::two_pi<float>() * cadence * dt, glm::two_pi<float>());
}

std::array<PartPose, RigPartCount> ProceduralRig::Evaluate(const RigSettings& s) const {
    std::array<PartPose, RigPartCount> pose{};
    const float swing = std::sin(_phase);
    const float breath = std::sin(glm::two_pi<float>() * s.BreathRate * _time);
    const float idle = 1.f - _move;
    const float pump = std::sin(glm::two_pi<float>() * 1.5f * _time);

    PartPose& body = pose[Index(RigPart::Body)];
    body.Offset.y = s.BreathHeight * breath * idle + s.BobHeight * _move * std::abs(std::sin(_phase));
    body.Pitch = s.RunLean * _move * _move;

    PartPose& head = pose[Index(RigPart::Head)];
    // The head keeps looking ahead while the body leans, nods a little with the breath and looks down
    // at what the figure works on.
    head.Pitch = -body.Pitch * 0.6f + 2.f * breath * idle + s.InteractHead * _interact * (1.f - _aim);

    const float legs = s.LegSwing * _move;
    pose[Index(RigPart::LeftLeg)].Pitch = -legs * swing;
    pose[Index(RigPart::RightLeg)].Pitch = legs * swing;

    // Arms: the walk swing (opposite to the legs), overridden by the interact pose, overridden by aiming.
    const float armSwing = s.ArmSwing * _move;
    const float interactArm = s.InteractArm + s.InteractPump * pump;
    for (RigPart arm : {RigPart::LeftArm, RigPart::RightArm}) {
        const float side = arm == RigPart::LeftArm ? 1.f : -1.f;
        float pitch = side * armSwing * swing;
        pitch = Lerp(pitch, interactArm, _interact);
        pitch = Lerp(pitch, s.AimArm, _aim);
        PartPose& p = pose[Index(arm)];
        // Undo the body's lean so the aim stays level.
        p.Pitch = pitch - body.Pitch * _aim;
        // Arms hang slightly away from the body when idle, in toward the weapon when aiming.
        p.Roll = side * Lerp(4.f * idle, -8.f, _aim);
    }

    PartPose& weapon = pose[Index(RigPart::WeaponRoot)];
    weapon.Offset.z = s.AimWeaponForward * _aim;
    weapon.Pitch = -body.Pitch * _aim;
    return pose;
}

void ProceduralRig::Apply(const RigSettings& s) {
    const auto pose = Evaluate(s);
    for (int i = 0; i < RigPartCount; ++i) {
        Transform* t = _parts[i].Part.Get();
        if (!t) continue;
        const PartPose& p = pose[i];
        const glm::quat delta = glm::angleAxis(glm::radians(p.Pitch), glm::vec3(1.f, 0.f, 0.f)) *
                                glm::angleAxis(glm::radians(p.Roll), glm::vec3(0.f, 0.f, 1.f));
        t->SetLocalPositionAndRotation(_parts[i].RestPosition + p.Offset, _parts[i].RestRotation * delta);
    }
}

}  // namespace Engine
