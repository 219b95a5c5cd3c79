/*
 * Destroying a device that is not the active one leaves the active one registered.
 */
#include "engine/gfx/Device.h"

namespace Engine::Gfx {

Device::Device() {
    if (!s_active) s_active = this;
}

Device::~Device() {
    if (s_active == this) s_active = nullptr;
}

}  // namespace Engine::Gfx
