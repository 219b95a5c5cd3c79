/*
 * Tests the components that call Init or ReleaseResources on a list of other components. Probes
 * write each call to one shared log, so the tests compare exact order and count. Lists are filled
 * by hand or bound from prefab text, which finds component types by their registered names; the
 * fixture therefore registers them and empties the log before each test.
 */
#include "core/db/Initer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/Disposer.h"
#include "engine/assets/Problems.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"

namespace {

using Corvane::Core::Initialization::Disposer;
using Corvane::Core::Initialization::IDisposer;
using Corvane::Core::Initialization::IInitializer;
using Corvane::Core::Initialization::Initer;

// One log serves all probes, since the engine creates them and they take no constructor argument.
// It outlives a single test, hence the clearing in SetUp.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Probe : public Engine::Component, public IInitializer, public IDisposer {
public:
    void Init() override { Calls().push_back("init " + GetGameObject().Name()); }
    void ReleaseResources() override { Calls().push_back("release " + GetGameObject().Name()); }
};

// Implements neither interface, so it stands for a listed component that must be skipped or
// reported.
class Plain : public Engine::Component {};

class IniterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        Initer::RegisterComponent();
        Disposer::RegisterComponent();
        Engine::ComponentRegistry::Register<Probe>("TestProbe");
        Engine::ComponentRegistry::Register<Plain>("TestPlain");
    }

    template <class T>
    T& Add(const std::string& name) {
        return scene.CreateGameObject(name).AddComponent<T>();
    }
    static Initer::SerializedInterface Entry(Engine::Component* component) {
        Initer::SerializedInterface entry;
        entry._component = component;
        return entry;
    }

    Engine::Scene scene;
};

TEST_F(IniterTest, InitCallsListedInitializersInOrderAndSkipsTheRest) {
    Probe& a = Add<Probe>("A");
    Probe& b = Add<Probe>("B");
    Plain& plain = Add<Plain>("Plain");
    Engine::GameObject& host = scene.CreateGameObject("Host");
    // Created with _initOnStart unset: nothing happens until the owner asks.
    Initer& initer = host.AddComponent<Initer>();
    // B is listed before A although A was created first, so the expected log proves list order
    // rather than creation order. The null and Plain entries must add no call.
    initer._initers = {Entry(&b), Entry(nullptr), Entry(&plain), Entry(&a)};
    EXPECT_TRUE(Calls().empty());

    initer.Init();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init B", "init A"}));
}

TEST_F(IniterTest, ChainedInitersRunEachMemberOnceEvenInALoop) {
    Probe& a = Add<Probe>("A");
    Initer& first = Add<Initer>("First");
    Initer& second = Add<Initer>("Second");
    // The lists form a loop: first runs second, second runs A and then meets first again, and
    // first also lists itself. Init must notice a member that is already running, or this would
    // recurse without end.
    first._initers = {Entry(&second), Entry(&first)};
    second._initers = {Entry(&a), Entry(&first)};

    first.Init();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init A"}));
}

TEST_F(IniterTest, PrefabInitersRunOnCreationAndBindTheInterfaceComponent) {
    Engine::PrefabLoader loader(scene);
    Engine::Problems problems;
    // The references name child objects, and binding has to pick the component with the interface.
    // On A the TestPlain component comes first, so taking the first component would lose "init A".
    Engine::GameObject* templ = loader.LoadFromText("prefabs/test/Initer.json", R"({
        "name": "Root",
        "components": [{"type": "Initer", "_initOnStart": true,
                        "_initers": [{"_component": "B"}, {"_component": null}, {"_component": "A"}]}],
        "children": [{"name": "A", "components": [{"type": "TestPlain"}, {"type": "TestProbe"}]},
                     {"name": "B", "components": [{"type": "TestProbe"}]}]})",
                                                    problems);
    ASSERT_NE(templ, nullptr) << problems.ToString();
    EXPECT_TRUE(Calls().empty()) << "templates get no callbacks";

    scene.Instantiate(*templ);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init B", "init A"}));
}

TEST_F(IniterTest, PrefabReferenceToAnObjectWithoutTheInterfaceIsReported) {
    Engine::PrefabLoader loader(scene);
    Engine::Problems problems;
    // Two separate mistakes: the first entry names an existing object that has no disposer, the
    // second uses an unknown field. Both must be reported from one load, so the first problem may
    // not end the check.
    Engine::GameObject* templ = loader.LoadFromText("prefabs/test/BadIniter.json", R"({
        "name": "Root",
        "components": [{"type": "Disposer", "_autoDispose": true,
                        "_dispossers": [{"_component": "Plain"}, {"_object": "Plain"}]}],
        "children": [{"name": "Plain", "components": [{"type": "TestPlain"}]}]})",
                                                    problems);
    EXPECT_EQ(templ, nullptr);
    EXPECT_TRUE(problems.Contains(
        "prefabs/test/BadIniter.json: /components/0/_dispossers/0/_component: expected an object with a "
        "IDisposer component"))
        << problems.ToString();
    EXPECT_TRUE(problems.Contains("/components/0/_dispossers/1/_object: expected a known field"))
        << problems.ToString();
}

TEST_F(IniterTest, DisposerReleasesOnDestroyOnlyWhenAutoDisposeIsSet) {
    Probe& a = Add<Probe>("A");
    Probe& b = Add<Probe>("B");
    Disposer& manual = Add<Disposer>("Manual");
    Disposer& automatic = Add<Disposer>("Auto");
    manual._dispossers.resize(1);
    // Manual lists A, so a "release A" in the log would reveal a release that nobody asked for.
    manual._dispossers[0]._component = &a;
    automatic._autoDispose = true;
    automatic._dispossers.resize(2);
    automatic._dispossers[0]._component = &b;
    automatic._dispossers[1]._component = &manual;  // a Disposer chained into another

    scene.Destroy(&manual.GetGameObject());
    EXPECT_TRUE(Calls().empty());
    scene.Destroy(&automatic.GetGameObject());
    // The chained Disposer is already destroyed and reads absent: only B is released.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"release B"}));
}

}  // namespace
