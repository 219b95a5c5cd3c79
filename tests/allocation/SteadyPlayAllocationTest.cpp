// Steady play allocates nothing: after the warm-up frames of a level (pools filled, lists grown),
// frames of walking with the flame over the snow, coins and gears flying to the HUD and a finger
// dragging on the joystick make no heap allocation in the game's own code, drawn or not. This
// program replaces the global operator new and delete to count every C++ allocation, and reads the
// job memory's own heap counter. The frames are the headless host's, first without drawing, then
// drawn through the game's renderer into an offscreen GL context with each pipeline quality.
//
// The GL driver allocates for itself while it draws (llvmpipe compiles with LLVM, which is C++), and
// those blocks are its own business: an allocation counts unless its call stack passes through a
// graphics driver library (the stack is walked and each frame's library looked up). The counted
// stacks are printed on failure.
//
// Not built under the sanitizers: their allocator takes the place of operator new.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <epoxy/gl.h>

#include "app/GameRenderer.h"
#include "engine/assets/Problems.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/Shader.h"
#include "engine/jobs/Memory.h"
#include "tests/integration/SteadyPlay.h"
#include "tests/rendering/OffscreenGl.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_newCalls{0};  // ours
std::atomic<uint64_t> g_allCalls{0};  // ours and the driver's
// An allocation made while walking a stack (should the unwinder allocate) is not looked at again.
thread_local bool t_inside = false;

// The counted allocations' call stacks, one per place (the same innermost frames), for the failure
// message. Fixed room and a spin lock: the keeping itself must not allocate.
constexpr int KeptStacks = 24, StackDepth = 40, SameFrames = 5;
struct KeptStack {
    std::array<void*, StackDepth> Frames{};
    int Depth = 0;
    std::size_t Size = 0;
    uint64_t Times = 0;
};
std::array<KeptStack, KeptStacks> g_kept;
int g_keptCount = 0;
std::atomic_flag g_keptLock = ATOMIC_FLAG_INIT;

void Keep(const std::array<void*, StackDepth>& frames, int depth, std::size_t size) {
    while (g_keptLock.test_and_set(std::memory_order_acquire)) {
    }
    bool known = false;
    for (int k = 0; k < g_keptCount && !known; ++k) {
        KeptStack& kept = g_kept[static_cast<size_t>(k)];
        known = std::equal(frames.begin(), frames.begin() + std::min(depth, SameFrames), kept.Frames.begin());
        if (known) ++kept.Times;
    }
    if (!known && g_keptCount < KeptStacks)
        g_kept[static_cast<size_t>(g_keptCount++)] = {frames, depth, size, 1};
    g_keptLock.clear(std::memory_order_release);
}

// A library of the GL driver stack: the dispatch libraries, Mesa's drivers and the LLVM they
// compile shaders with.
bool IsGraphicsDriver(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    for (const char* driver : {"libGL", "libEGL", "libgallium", "libLLVM", "libglapi", "libepoxy", "libgbm",
                               "libdrm", "_dri", "mesa", "swrast", "libvulkan"})
        if (std::strstr(name, driver) != nullptr) return true;
    return false;
}

// The loaded libraries' address ranges, taken when counting starts, so that most stack frames are
// placed without a look-up per frame; a library loaded later is looked up by address.
struct Module {
    uintptr_t Begin = 0, End = 0;
    bool Driver = false;
};
constexpr int MaxModules = 512;
std::array<Module, MaxModules> g_modules;
int g_moduleCount = 0;

void MapModules() {
    g_moduleCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const bool driver = info->dlpi_name != nullptr && IsGraphicsDriver(info->dlpi_name);
            for (int i = 0; i < info->dlpi_phnum && g_moduleCount < MaxModules; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) continue;
                const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                g_modules[static_cast<size_t>(g_moduleCount++)] = {begin, begin + segment.p_memsz, driver};
            }
            return 0;
        },
        nullptr);
}

bool InGraphicsDriver(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < g_moduleCount; ++i) {
        const Module& m = g_modules[static_cast<size_t>(i)];
        if (at >= m.Begin && at < m.End) return m.Driver;
    }
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr && IsGraphicsDriver(info.dli_fname);
}

void CountIfOurs(std::size_t size) {
    if (!g_counting.load(std::memory_order_relaxed) || t_inside) return;
    g_allCalls.fetch_add(1, std::memory_order_relaxed);
    t_inside = true;
    std::array<void*, StackDepth> frames{};
    const int depth = backtrace(frames.data(), StackDepth);
    bool driver = false;
    for (int i = 1; i < depth && !driver; ++i)
        driver = InGraphicsDriver(frames[static_cast<size_t>(i)]);
    if (!driver) {
        g_newCalls.fetch_add(1, std::memory_order_relaxed);
        Keep(frames, depth, size);
    }
    t_inside = false;
}

void* Counted(std::size_t size, std::size_t align) {
    CountIfOurs(size);
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t)
                  ? std::aligned_alloc(align, (size + align - 1) / align * align)
                  : std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Counted(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size) {
    return Counted(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Counted(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Counted(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using Tessel::Pellow::App::GameRenderer;
using Tessel::Pellow::App::RenderQuality;
using Tessel::Pellow::Testing::SteadyPlay;
using Tessel::Rendering::Testing::OffscreenGl;

struct Counts {
    uint64_t New = 0;
    uint64_t JobHeap = 0;
};

void StartCounting() {
    MapModules();
    g_newCalls = 0;
    g_keptCount = 0;
    g_counting = true;
}

// The counted allocations' call stacks, one line per frame, for a failure message.
std::string KeptStacksText() {
    std::string text;
    for (int k = 0; k < g_keptCount; ++k) {
        const KeptStack& stack = g_kept[static_cast<size_t>(k)];
        text += std::to_string(stack.Times) + " allocation(s), the first of " + std::to_string(stack.Size) +
                " bytes, from:\n";
        // Up to the frame loop: what lies below it is the test's own.
        for (int i = 1; i < stack.Depth; ++i) {
            const void* address = stack.Frames[static_cast<size_t>(i)];
            Dl_info info{};
            std::string where = "?";
            if (dladdr(address, &info) != 0 && info.dli_sname != nullptr) {
                int status = 0;
                std::unique_ptr<char, decltype(&std::free)> name(
                    abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
                where = status == 0 && name ? name.get() : info.dli_sname;
            } else if (info.dli_fname != nullptr) {
                where = std::string(info.dli_fname) + " +" +
                        std::to_string(static_cast<const char*>(address) -
                                       static_cast<const char*>(info.dli_fbase));
            }
            text += "    " + where.substr(0, 160) + "\n";
            if (where.find("HeadlessHost::RunFrame") != std::string::npos) break;
        }
    }
    return text;
}

// Allocations over `frames` frames of play, after `warmUp` frames.
Counts CountOverFrames(SteadyPlay& play, int warmUp, int frames, int* notInPlay) {
    for (int i = 0; i < warmUp; ++i)
        play.Frame();
    const uint64_t jobHeap0 = Engine::Memory::HeapAllocationsMade();
    StartCounting();
    for (int i = 0; i < frames; ++i) {
        play.Frame();
        *notInPlay += play.InPlay() ? 0 : 1;
    }
    g_counting = false;
    return {g_newCalls.load(), Engine::Memory::HeapAllocationsMade() - jobHeap0};
}

TEST(CountingAllocator, CountsOurAllocationsAndLeavesTheDriversOut) {
    std::string error;
    const auto gl = OffscreenGl::Create(64, 64, error);
    if (!gl) GTEST_SKIP() << "no offscreen GL context: " << error;
    // A program compiled and drawn with: llvmpipe builds its shader code with LLVM, in C++.
    const char* vertex =
        "#version 300 es\nvoid main() { gl_Position = vec4(float(gl_VertexID) - 1.0, "
        "float(gl_VertexID % 2), 0.0, 1.0); }\n";
    const char* fragment =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(0.3, 0.6, 0.9, 1.0); "
        "}\n";
    const uint64_t before = g_allCalls.load();
    StartCounting();
    const GLuint program = glCreateProgram();
    for (const auto& [kind, source] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    g_counting = false;
    const uint64_t driverAndOurs = g_allCalls.load() - before, ours = g_newCalls.load();
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    EXPECT_GT(driverAndOurs, 0u) << "the driver made no C++ allocation to leave out";
    EXPECT_EQ(ours, 0u) << KeptStacksText();

    // A string made while counting is on is ours: the object and its characters.
    StartCounting();
    auto* grown = new std::string(200, 'x');
    g_counting = false;
    EXPECT_EQ(g_newCalls.load(), 2u);
    delete grown;
}

// What the renderer does on every draw and pass with names: looking a pass up by its light mode and
// marking samples. Strings keep 15 characters inline here but only 10 in the browser build, so a
// copied "ShadowCaster" allocated there on every draw; names longer than 15 show it here.
TEST(CountingAllocator, PassLookupsAndSampleMarkersAllocateNothingWhateverTheNamesLength) {
    const auto handle = Engine::Gfx::Shader::FromSource(R"(Shader "Test/LongTags"
#pass Base
Tags { "LightMode"="ALightModeLongerThanAnyInlineString" }
#vertex
void main() { gl_Position = vec4(0.0); }
#fragment
out vec4 c;
void main() { c = vec4(1.0); }
)",
                                                        "LongTags.shader");
    const Engine::Gfx::Shader* shader = Engine::Gfx::Shader::Get(handle);
    ASSERT_NE(shader, nullptr);
    Engine::Gfx::CommandList cmd("Markers");
    cmd.BeginSample("A sample name longer than fifteen");
    cmd.EndSample("A sample name longer than fifteen");
    cmd.Clear();  // the list keeps its room
    StartCounting();
    const int found = shader->FindPassByLightMode("ALightModeLongerThanAnyInlineString");
    const int missing = shader->FindPassByLightMode("AnotherLightModeThatNoPassHas");
    cmd.BeginSample("A sample name longer than fifteen");
    cmd.EndSample("A sample name longer than fifteen");
    g_counting = false;
    EXPECT_EQ(found, 0);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(g_newCalls.load(), 0u) << KeptStacksText();
    Engine::Gfx::Shader::Destroy(handle);
}

class SteadyPlayAllocation : public ::testing::TestWithParam<int> {};

TEST_P(SteadyPlayAllocation, WalkingWithTheFlameAndFlightsAllocatesNothing) {
    SteadyPlay play({.Workers = GetParam()});
    std::string error;
    ASSERT_TRUE(play.Start(&error)) << error;
    int notInPlay = 0;
    const Counts counts = CountOverFrames(play, 600, 600, &notInPlay);
    EXPECT_EQ(notInPlay, 0) << "the frames counted were not all in play";
    EXPECT_EQ(counts.New, 0u) << "operator new calls over 600 steady-play frames\n" << KeptStacksText();
    EXPECT_EQ(counts.JobHeap, 0u) << "job memory heap blocks over 600 steady-play frames";
}

INSTANTIATE_TEST_SUITE_P(Workers, SteadyPlayAllocation, ::testing::Values(0, 2),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

// The same play drawn every frame through the game's renderer, with each pipeline quality.
class DrawnSteadyPlayAllocation : public ::testing::TestWithParam<RenderQuality> {};

TEST_P(DrawnSteadyPlayAllocation, DrawnFramesAllocateNothingInOurCode) {
    constexpr glm::ivec2 Size{180, 320};  // small: llvmpipe draws the full pipeline slowly
    std::string error;
    const auto gl = OffscreenGl::Create(Size.x, Size.y, error);
    if (!gl) GTEST_SKIP() << "no offscreen GL context: " << error;
    SteadyPlay play({.Workers = 2, .Screen = Size});
    ASSERT_TRUE(play.Start(&error)) << error;
    {
        GameRenderer renderer;
        Engine::Problems problems;
        ASSERT_TRUE(renderer.Init(play.Game(), Size, problems, GetParam())) << problems.ToString();
        // Drawn inside the frame, where a host draws: after the game's update, before the frame's
        // temporary memory is released.
        play.Host().SetRender([&] {
            renderer.Render(Size);
            glFinish();
        });
        // Into the field and through its fly-over undrawn, then drawn frames for the renderer's
        // own first uses (programs, GPU copies, command lists at their size).
        for (int i = 0; i < 300; ++i)
            play.Frame();
        int notInPlay = 0;
        const Counts counts = CountOverFrames(play, 30, 60, &notInPlay);
        play.Host().SetRender(nullptr);
        EXPECT_EQ(notInPlay, 0) << "the frames counted were not all in play";
        EXPECT_EQ(counts.New, 0u) << "operator new calls in our code over 60 drawn frames\n"
                                  << KeptStacksText();
        EXPECT_EQ(counts.JobHeap, 0u) << "job memory heap blocks over 60 drawn frames";
        renderer.Shutdown();
    }
}

INSTANTIATE_TEST_SUITE_P(Quality, DrawnSteadyPlayAllocation,
                         ::testing::Values(RenderQuality::Light, RenderQuality::Full), [](const auto& info) {
                             return std::string(Tessel::Pellow::App::ToString(info.param));
                         });

}  // namespace
