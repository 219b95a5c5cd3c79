// Process-wide statics (event channels, object pools) register a reset function here on first use,
// so a test fixture can empty all of them between cases with one call.
#pragma once

namespace Engine {

class StaticResets {
public:
    using ResetFn = void (*)();
    // Registers `fn` once; registering the same function again does nothing.
    static void Register(ResetFn fn);
    // Calls every registered reset function in registration order.
    static void ResetAll();
    static int Count();
};

}  // namespace Engine
