// Reads a null device's calls back as short lines ("target
// _CameraColorAttachment:D/_CameraDepthAttachment:D", "draw Ground#0", "copy
// _CameraDepthAttachment->_CameraDepthTexture", "clear") so pipeline tests can state the order of what
// reached the device. Targets are named by the temporary name they were taken under; "camera" is the camera
// target, "-" none. Load actions: L load, D don't care, C clear.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/gfx/Material.h"
#include "engine/gfx/NullDevice.h"
#include "engine/gfx/RenderTarget.h"

namespace Tessel::Rendering::Testing {

inline std::string TargetName(Engine::Gfx::RenderTargetHandle h, bool backbuffer) {
    if (backbuffer) return "camera";
    if (const Engine::Gfx::RenderTarget* t = Engine::Gfx::RenderTarget::Get(h)) return t->Name();
    return "-";
}

inline const char* LoadCode(Engine::Gfx::LoadAction a) {
    switch (a) {
        case Engine::Gfx::LoadAction::Load:
            return "L";
        case Engine::Gfx::LoadAction::DontCare:
            return "D";
        case Engine::Gfx::LoadAction::Clear:
            return "C";
    }
    return "?";
}

inline std::vector<std::string> Trace(const Engine::Gfx::NullDevice& device) {
    using Kind = Engine::Gfx::NullDevice::CallKind;
    std::vector<std::string> out;
    for (const auto& c : device.Calls()) {
        switch (c.Kind) {
            case Kind::SetRenderTarget: {
                const auto& t = c.Target;
                std::string color = TargetName(t.Color, t.ColorBackbuffer);
                std::string depth = TargetName(t.Depth, t.DepthBackbuffer && !t.Depth);
                if (color != "-") color += std::string(":") + LoadCode(t.ColorLoad);
                if (depth != "-") depth += std::string(":") + LoadCode(t.DepthLoad);
                out.push_back("target " + color + "/" + depth);
                break;
            }
            case Kind::Clear:
                out.push_back("clear");
                break;
            case Kind::Draw:
                out.push_back("draw " +
                              (c.Draw.SourceMaterial ? c.Draw.SourceMaterial->Name() : std::string("?")) +
                              "#" + std::to_string(c.Draw.Pass));
                break;
            case Kind::Copy:
                out.push_back("copy " + TargetName(c.CopySource, false) + "->" +
                              TargetName(c.CopyDestination, false));
                break;
            default:
                break;
        }
    }
    return out;
}

inline int IndexOf(const std::vector<std::string>& trace, const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(trace.size()); ++i)
        if (trace[i] == line) return i;
    return -1;
}

inline int LastIndexOf(const std::vector<std::string>& trace, const std::string& line) {
    for (int i = static_cast<int>(trace.size()) - 1; i >= 0; --i)
        if (trace[i] == line) return i;
    return -1;
}

// Whether `lines` occur in `trace` in this order (other lines may come between).
inline bool InOrder(const std::vector<std::string>& trace, std::initializer_list<std::string> lines) {
    int at = 0;
    for (const std::string& line : lines) {
        at = IndexOf(trace, line, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

inline std::string Join(const std::vector<std::string>& trace) {
    std::string s;
    for (const auto& l : trace)
        s += l + "\n";
    return s;
}

}  // namespace Tessel::Rendering::Testing
