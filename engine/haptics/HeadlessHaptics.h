// Haptics for the headless host and tests: vibrates nothing, remembers every call that reached the
// device (after clamping and the enabled check), and reports whatever support the test asks for.
//
// Usage: auto* rec = new HeadlessHaptics(true); Haptics::SetCurrent(std::unique_ptr<Haptics>(rec));
//        ... rec->Calls() == {{CallKind::Vibrate, 100, 80}}
#pragma once

#include <vector>

#include "engine/haptics/Haptics.h"

namespace Engine {

class HeadlessHaptics final : public Haptics {
public:
    enum class CallKind { Enable, Disable, Vibrate, Default };
    struct Call {
        CallKind Kind;
        int Milliseconds = 0;
        int Amplitude = 0;
        bool operator==(const Call&) const = default;
    };

    explicit HeadlessHaptics(bool supported = true) : _supported(supported) {}

    bool IsSupported() const override { return _supported; }
    const std::vector<Call>& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }

protected:
    void PlayVibration(int milliseconds, int amplitude) override;
    void PlayDefaultVibration() override;
    void OnEnabledChanged(bool enabled) override;

private:
    bool _supported;
    std::vector<Call> _calls;
};

}  // namespace Engine
