// How much memory the process holds, for long-run reports: the resident set (pages in RAM) as the
// system counts it. Linux reads /proc/self/statm; elsewhere, and when it cannot be read, 0.
#pragma once

#include <cstdint>

namespace Engine::ProcessMemory {

uint64_t ResidentBytes();

}  // namespace Engine::ProcessMemory
