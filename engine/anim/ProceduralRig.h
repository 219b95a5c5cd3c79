// ProceduralRig: the figure's animation without clips: idle breathing, a walk/run cycle blended by
// speed, an interact pose and an aiming pose, computed as rotations and offsets of a few named parts
// (Body, Head, ArmL, ArmR, LegL, LegR, WeaponRoot) on top of their authored rest pose.
//
// What it does: Bind finds the parts by name anywhere under a root and records their rest pose;
// Advance moves the rig's clock and eases its blend weights toward the targets it is given;
// Apply writes the pose to the bound parts. Parts a figure lacks are skipped.
// What it does not: skinning, clips, state machines beyond these four layers.
// Angles are degrees about the part's local x axis (the figure's left-right axis): negative swings a
// hanging limb forward (toward +z), so the aim pose raises the arms to about -85.
// Used by Animator; tests may drive it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Engine {

enum class RigPart : uint8_t { Body, Head, LeftArm, RightArm, LeftLeg, RightLeg, WeaponRoot, Count };
constexpr int RigPartCount = static_cast<int>(RigPart::Count);

// Authored tuning of the rig. Defaults suit a figure about 1.5 units tall.
struct RigSettings {
    float BlendTime = 0.15f;      // seconds for a blend weight to cover ~63% of the way to its target
    float BreathRate = 0.35f;     // breaths per second
    float BreathHeight = 0.015f;  // body rise when breathing in
    float WalkCadence = 1.4f;     // leg cycles per second at the lowest speed
    float RunCadence = 2.4f;      // ... and at full speed
    float LegSwing = 38.f;        // degrees each way at full speed
    float ArmSwing = 32.f;
    float BobHeight = 0.05f;         // body bob at full speed, twice per cycle
    float RunLean = 10.f;            // forward lean of the body at full speed
    float InteractArm = -50.f;       // arms reach forward and down while interacting
    float InteractPump = 12.f;       // ... and work up and down by this much
    float InteractHead = 15.f;       // the head looks down at the work
    float AimArm = -85.f;            // arms held out level toward the aim
    float AimWeaponForward = 0.08f;  // the weapon root moves forward when aiming

    template <class V>
    void Reflect(V& v) {
        v.Field("BlendTime", BlendTime);
        v.Field("BreathRate", BreathRate);
        v.Field("BreathHeight", BreathHeight);
        v.Field("WalkCadence", WalkCadence);
        v.Field("RunCadence", RunCadence);
        v.Field("LegSwing", LegSwing);
        v.Field("ArmSwing", ArmSwing);
        v.Field("BobHeight", BobHeight);
        v.Field("RunLean", RunLean);
        v.Field("InteractArm", InteractArm);
        v.Field("InteractPump", InteractPump);
        v.Field("InteractHead", InteractHead);
        v.Field("AimArm", AimArm);
        v.Field("AimWeaponForward", AimWeaponForward);
    }
};

// What the rig is asked to show this frame.
struct RigTargets {
    float Speed = 0.f;  // 0 idle .. 1 full run
    bool Interact = false;
    bool Aim = false;
};

// The offsets of one part from its rest pose.
struct PartPose {
    float Pitch = 0.f;      // degrees about local x
    float Roll = 0.f;       // degrees about local z
    glm::vec3 Offset{0.f};  // added to the rest position, in the parent's space
};

class ProceduralRig {
public:
    static constexpr std::array<const char*, RigPartCount> PartNames = {"Body", "Head", "ArmL",      "ArmR",
                                                                        "LegL", "LegR", "WeaponRoot"};

    // Finds the parts under `root` (depth first, first match by name) and records their rest poses.
    void Bind(Transform& root);
    bool IsBound(RigPart part) const { return static_cast<bool>(_parts[Index(part)].Part); }

    // Moves the clock by dt seconds and eases the blend weights toward `targets`.
    void Advance(float dt, const RigTargets& targets, const RigSettings& settings);
    // The pose of every part for the current clock and weights.
    std::array<PartPose, RigPartCount> Evaluate(const RigSettings& settings) const;
    // Writes Evaluate's pose onto the bound parts (rest pose plus the offsets).
    void Apply(const RigSettings& settings);

    // Blend weights, 0..1, as eased so far.
    float MoveWeight() const { return _move; }
    float InteractWeight() const { return _interact; }
    float AimWeight() const { return _aim; }
    float CyclePhase() const { return _phase; }  // radians, 0..2pi

private:
    static int Index(RigPart p) { return static_cast<int>(p); }
    struct Bound {
        Ref<Transform> Part;
        glm::vec3 RestPosition{0.f};
        glm::quat RestRotation{1.f, 0.f, 0.f, 0.f};
    };
    std::array<Bound, RigPartCount> _parts{};
    float _time = 0.f;
    float _phase = 0.f;
    float _move = 0.f;
    float _interact = 0.f;
    float _aim = 0.f;
};

}  // namespace Engine
