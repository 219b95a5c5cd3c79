// A typed reference to a media file of the asset folder (an icon, a clip, a material): the path,
// relative to the asset root, that the configuration loader checked to exist. The subsystem that owns
// the kind (textures, audio) loads the object from the path; the databases never hold media directly,
// so they load without a device.
#pragma once

#include <string>

namespace Tessel::Pellow {

template <class T>
struct AssetRef {
    using Type = T;

    // Relative to the asset root ("textures/icons/Gold.png"); empty for a reference authored as null.
    std::string Path;

    bool IsNone() const { return Path.empty(); }
    explicit operator bool() const { return !Path.empty(); }

    friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

}  // namespace Tessel::Pellow
