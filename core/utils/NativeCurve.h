// A keyframed curve flattened into one block that worker jobs evaluate with pointer arithmetic:
// Length triples (in-tangent, value, out-tangent) in key order, then the Length key times.
//
// A value handle: copies share the block. Whoever created the curve disposes it once, after every
// job reading it has completed; other copies then dangle. Many jobs may evaluate one curve at once.
#pragma once

#include <cstddef>

#include "engine/jobs/Memory.h"

namespace Corvane::Core::Utils {

struct NativeCurve {
    // Number of keys.
    int Length = 0;

    NativeCurve() = default;
    NativeCurve(float* buffer, int length, Engine::Allocator allocator)
        : Length(length), m_Buffer(buffer), m_AllocatorLabel(allocator) {}

    bool IsCreated() const { return m_Buffer != nullptr; }
    Engine::Allocator Allocator() const { return m_AllocatorLabel; }

    float* Values() const { return m_Buffer; }
    float* Times() const { return m_Buffer + 3 * std::ptrdiff_t{Length}; }

    // Cubic Hermite value at time `factor`: the first key's value before the first key, the last
    // key's value at or past the last key; 0 for a curve without keys.
    float Evaluate(float factor) const;

    // Frees the block with the allocator it came from; harmless on an empty handle.
    void Dispose();

private:
    float* m_Buffer = nullptr;
    Engine::Allocator m_AllocatorLabel = Engine::Allocator::Invalid;
};

}  // namespace Corvane::Core::Utils
