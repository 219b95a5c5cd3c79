// Size of a managed runtime string object of a given content size on this target: object header,
// method table pointer, length field and content, rounded to 4 bytes. Pointer-sized fields make the
// answer differ between 32-bit (web) and 64-bit (desktop) builds.
#pragma once

namespace Tessel::Pellow::Utils {

class StringHelper {
public:
    static constexpr int ObjectHeaderByteSize = static_cast<int>(sizeof(void*));
    static constexpr int MethodTablePointerByteSize = static_cast<int>(sizeof(void*));
    static constexpr int StringLengthPosition = ObjectHeaderByteSize + MethodTablePointerByteSize;
    static constexpr int StringHeaderSize = StringLengthPosition + 4;

    // Rounds up to a multiple of 4.
    static constexpr int FixStringAlignment(int size) { return (size + 3) & ~3; }

    static constexpr int CalculateStringObjectByteLength(int contentBytes) {
        return FixStringAlignment(contentBytes + StringHeaderSize);
    }
};

}  // namespace Tessel::Pellow::Utils
