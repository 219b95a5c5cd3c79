/*
 * Pins down how a Scene creates, copies, updates and destroys objects, and which component
 * callbacks run in what order. Probe components write their callbacks to a global journal, except
 * Update, which they count; the fixture empties the journal before each test. Templates get no
 * callbacks and serve as models for Instantiate, which makes live copies holding the reflected
 * fields. Destroy makes Refs absent at once, while memory stays until FlushDestroyed, and a flush
 * requested during an update pass waits until that pass ends.
 */
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/MathUtil.h"

namespace Engine {
namespace {

// Records every callback of every Probe into one shared journal, so tests can check order.
std::vector<std::string> g_journal;

// Has no Reflect, so a copy made by Instantiate starts with the default tag, a zero count and no
// hook.
class Probe : public Component {
public:
    // Read when a callback runs, so changing it affects later journal entries only.
    std::string Tag = "probe";
    int Updates = 0;
    std::function<void(Probe&)> OnUpdate;

protected:
    void Awake() override { g_journal.push_back(Tag + ".Awake"); }
    void OnEnable() override { g_journal.push_back(Tag + ".OnEnable"); }
    void OnDisable() override { g_journal.push_back(Tag + ".OnDisable"); }
    void Update() override {
        // Raised before the hook runs, so a hook sees 1 during the first pass. The creation and
        // destruction test relies on this to act once.
        ++Updates;
        if (OnUpdate) OnUpdate(*this);
    }
    void OnDestroy() override { g_journal.push_back(Tag + ".OnDestroy"); }
};

// Stays an aggregate, so tests can fill a list with pairs such as {3, &transform}. Its Ref sits
// inside a struct in a vector, which checks that remapping goes below the component's own fields.
struct CopySlot {
    int Amount = 0;
    Ref<Transform> Point;
    template <class V>
    void Reflect(V& v) {
        v.Field("Amount", Amount);
        v.Field("Point", Point);
    }
};

// Overrides no callbacks, so it adds nothing to the journal and stays out of the update pass.
class SlotHolder : public Component {
public:
    float _radius = 1.0f;
    Ref<Transform> _itemPoint;
    Ref<Probe> _probe;
    Ref<GameObject> _outside;
    std::vector<CopySlot> _slots;
    int RuntimeOnly = 0;  // not reflected: a copy starts from the default

    // Instantiate copies what is listed here and remaps the Refs among it. A field left out, like
    // RuntimeOnly, has its default value in the copy.
    template <class V>
    void Reflect(V& v) {
        v.Field("_radius", _radius);
        v.Field("_itemPoint", _itemPoint);
        v.Field("_probe", _probe);
        v.Field("_outside", _outside);
        v.Field("_slots", _slots);
    }
};

// Updates through the override it inherits from Probe.
class ProbeChild : public Probe {};

// Update is public here but protected in Probe. Detecting the override has to work for both.
class PublicUpdater : public Component {
public:
    int Updates = 0;
    void Update() override { ++Updates; }
};

class SceneTest : public ::testing::Test {
protected:
    // The journal is global and outlives the fixture, so entries from an earlier test would
    // otherwise break the exact comparisons.
    void SetUp() override { g_journal.clear(); }
    Scene scene;
};

// Builds Exchanger/Body/ItemPoint with references of three sorts: into the tree, out of it, and
// empty. Each sort has its own rule when copied.
TEST_F(SceneTest, InstantiateCopiesTreeAndRemapsInternalReferences) {
    GameObject& other = scene.CreateTemplate("OtherTemplate");
    GameObject& model = scene.CreateTemplate("Exchanger");
    GameObject& body = scene.CreateTemplate("Body", &model.GetTransform());
    GameObject& point = scene.CreateTemplate("ItemPoint", &body.GetTransform());
    point.GetTransform().SetLocalPosition({0, 1, 0});
    Probe& probe = body.AddComponent<Probe>();
    probe.Tag = "body";
    SlotHolder& holder = model.AddComponent<SlotHolder>();
    holder._radius = 2.5f;
    holder._itemPoint = &point.GetTransform();
    holder._probe = &probe;
    holder._outside = &other;
    // The second slot has no target and must stay that way, rather than be remapped to something.
    holder._slots = {{3, &point.GetTransform()}, {4, nullptr}};
    holder.RuntimeOnly = 7;
    EXPECT_TRUE(g_journal.empty()) << "templates get no callbacks";

    // The placement applies to the copy's root. ItemPoint is 1 above it, and a yaw leaves that
    // height alone, so the point ends at (5, 1, 0).
    GameObject& copy = scene.Instantiate(model, {5, 0, 0}, Math::EulerToQuaternion({0, 90, 0}));
    ASSERT_FALSE(copy.IsTemplate());
    Transform* copiedPoint = copy.GetTransform().Find("Body/ItemPoint");
    ASSERT_NE(copiedPoint, nullptr);
    EXPECT_NE(copiedPoint, &point.GetTransform());
    EXPECT_NEAR(copiedPoint->Position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(copy.GetTransform().Position().x, 5.0f, 1e-5f);

    SlotHolder* h = copy.GetComponent<SlotHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->_radius, 2.5f);
    EXPECT_EQ(h->RuntimeOnly, 0);
    EXPECT_EQ(h->_itemPoint.Get(), copiedPoint);
    // Parent of the copied point is the copied Body, so this proves the Ref moved to the copy's
    // own Probe and not the template's.
    EXPECT_EQ(h->_probe.Get(), copiedPoint->Parent()->GetGameObject().GetComponent<Probe>());
    EXPECT_EQ(h->_probe->Tag, "probe") << "unreflected fields start from the default";
    EXPECT_EQ(h->_outside.Get(), &other) << "references out of the tree are kept";
    ASSERT_EQ(h->_slots.size(), 2u);
    EXPECT_EQ(h->_slots[0].Amount, 3);
    EXPECT_EQ(h->_slots[0].Point.Get(), copiedPoint);
    // IsNone means there was never a target, which differs from a target that has been destroyed.
    EXPECT_TRUE(h->_slots[1].Point.IsNone());
    // The template is untouched.
    EXPECT_EQ(holder._itemPoint.Get(), &point.GetTransform());
    EXPECT_EQ(g_journal, (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
}

// Instantiate given a component copies the whole object that owns it and returns the matching
// component of the copy. The Transform call shows the same for an object's transform.
TEST_F(SceneTest, InstantiateComponentReturnsTheCopysComponent) {
    GameObject& model = scene.CreateTemplate("Coin");
    model.AddComponent<SlotHolder>();
    // Added after another component, so the match cannot succeed merely by taking the first one.
    Probe& probe = model.AddComponent<Probe>();
    model.SetActive(true);

    Probe& copy = scene.Instantiate(probe);
    EXPECT_EQ(&copy, copy.GetGameObject().GetComponent<Probe>());
    EXPECT_NE(&copy.GetGameObject(), &model);
    Transform& t = scene.Instantiate(model.GetTransform());
    EXPECT_EQ(t.GetGameObject().Name(), "Coin");
}

// The copy is placed inside the tree being copied, giving A/B/A/B. A copier that followed the
// growing child list would meet its own copy under B and never finish. One child on each level
// checked shows the model was copied as it stood before.
TEST_F(SceneTest, InstantiateUnderAParentInsideTheModelTerminates) {
    GameObject& a = scene.CreateGameObject("A");
    GameObject& b = scene.CreateGameObject("B", &a.GetTransform());
    GameObject& copy = scene.Instantiate(a, &b.GetTransform());
    EXPECT_EQ(copy.GetTransform().Parent(), &b.GetTransform());
    EXPECT_EQ(copy.GetTransform().ChildCount(), 1);
    EXPECT_EQ(b.GetTransform().ChildCount(), 1);
}

// Destroys the middle of a chain. The child and grandchild go, while the root above and the
// unrelated sibling stay.
TEST_F(SceneTest, DestroyMakesEveryRefToTheSubtreeAbsentAtOnce) {
    GameObject& root = scene.CreateGameObject("Root");
    GameObject& child = scene.CreateGameObject("Child", &root.GetTransform());
    GameObject& grandChild = scene.CreateGameObject("GrandChild", &child.GetTransform());
    GameObject& sibling = scene.CreateGameObject("Sibling");
    Probe& probe = grandChild.AddComponent<Probe>();

    Ref<GameObject> rootRef = &root;
    Ref<Transform> childTransform = &child.GetTransform();
    Ref<Probe> probeRef = &probe;
    // A Ref to a base type made from a Ref to the derived one must go absent together with it.
    Ref<Component> asBase = probeRef;
    Ref<GameObject> siblingRef = &sibling;
    ASSERT_TRUE(probeRef && asBase && rootRef);

    scene.Destroy(&child);
    scene.Destroy(&child);  // again before the memory is freed: nothing more happens
    EXPECT_TRUE(rootRef);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(childTransform.Get(), nullptr);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(asBase);
    EXPECT_FALSE(childTransform.IsNone()) << "a destroyed target is not the same as no target";
    // The parent drops the child at once, without waiting for the flush.
    EXPECT_EQ(root.GetTransform().ChildCount(), 0);
    // One OnDisable and one OnDestroy, so the second Destroy call added nothing.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "probe.OnDisable",
                                                   "probe.OnDestroy"}));

    scene.FlushDestroyed();
    // Slots are reused by new objects; the old Refs must not come back to life.
    for (int i = 0; i < 8; ++i)
        scene.CreateGameObject("New").AddComponent<Probe>();
    EXPECT_FALSE(childTransform);
    EXPECT_FALSE(probeRef);
    EXPECT_TRUE(siblingRef);
    scene.Destroy(siblingRef.Get());
    scene.Destroy(siblingRef.Get());  // a stale Ref gives nullptr: nothing happens
    // Root and the eight new objects make 9. The sibling is already left out although no flush has
    // followed its destruction.
    EXPECT_EQ(scene.ObjectCount(), 9);
}

// A callback comes only when the combined state changes, that is, object active in the hierarchy
// and component enabled. Switching the child off under an inactive parent changes nothing, and
// neither does the second SetEnabled(false).
TEST_F(SceneTest, CallbacksFollowActiveAndEnabledState) {
    GameObject& parent = scene.CreateGameObject("Parent");
    GameObject& child = scene.CreateGameObject("Child", &parent.GetTransform());
    Probe& probe = child.AddComponent<Probe>();
    probe.Tag = "p";

    parent.SetActive(false);  // the child leaves the hierarchy's active part
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    child.SetActive(false);
    parent.SetActive(true);  // still inactive itself: no OnEnable
    child.SetActive(true);
    probe.SetEnabled(false);
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    // Destroying the parent reaches the child's component, which gets OnDisable before OnDestroy
    // because it was still enabled.
    scene.Destroy(&parent);
    // Awake and the first OnEnable run inside AddComponent, before the tag is set.
    EXPECT_EQ(g_journal,
              (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "p.OnDisable", "p.OnEnable",
                                        "p.OnDisable", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(SceneTest, UpdateSkipsInactiveDisabledAndTemplateComponents) {
    Probe& live = scene.CreateGameObject("Live").AddComponent<Probe>();
    Probe& disabled = scene.CreateGameObject("Disabled").AddComponent<Probe>();
    disabled.SetEnabled(false);
    GameObject& inactiveParent = scene.CreateGameObject("InactiveParent");
    Probe& underInactive =
        scene.CreateGameObject("Child", &inactiveParent.GetTransform()).AddComponent<Probe>();
    // Switched off after the component was added, so a component that has already joined must be
    // skipped too.
    inactiveParent.SetActive(false);
    Probe& templ = scene.CreateTemplate("Template").AddComponent<Probe>();

    scene.Update();
    scene.Update();
    EXPECT_EQ(live.Updates, 2);
    EXPECT_EQ(disabled.Updates, 0);
    EXPECT_EQ(underInactive.Updates, 0);
    EXPECT_EQ(templ.Updates, 0);

    // A copy of the template is live and updates.
    Probe& copy = scene.Instantiate(templ);
    // The third pass: the copy missed the first two and so counts 1.
    scene.Update();
    EXPECT_EQ(copy.Updates, 1);
    EXPECT_EQ(templ.Updates, 0);
}

// Only components whose type overrides Update, itself or through a base, are visited by the pass;
// the rest (SlotHolder here, meshes and renderers in the game) cost nothing per frame.
TEST_F(SceneTest, OnlyTypesThatOverrideUpdateJoinTheUpdatePass) {
    // Updates is a property of the type, known without creating a component.
    EXPECT_TRUE(ComponentType::Of<Probe>().Updates);
    EXPECT_TRUE(ComponentType::Of<ProbeChild>().Updates);
    EXPECT_TRUE(ComponentType::Of<PublicUpdater>().Updates);
    EXPECT_FALSE(ComponentType::Of<SlotHolder>().Updates);

    // Components reach the scene in two ways here, by copying a template and by AddComponent on a
    // live object. Both must apply the same rule about joining the pass.
    GameObject& model = scene.CreateTemplate("Model");
    model.AddComponent<SlotHolder>();
    model.AddComponent<ProbeChild>();
    GameObject& live = scene.Instantiate(model);
    live.AddComponent<SlotHolder>();
    PublicUpdater& updater = live.AddComponent<PublicUpdater>();

    std::vector<const ComponentType*> visited;
    // The hook is a plain function pointer, so the lambda cannot capture; the list travels through
    // the context pointer instead.
    Scene::SetUpdateTimingHook(
        [](void* context, const ComponentType& type, double) {
            static_cast<std::vector<const ComponentType*>*>(context)->push_back(&type);
        },
        &visited);
    scene.Update();
    // The hook is static and holds the address of a local vector, so it must be removed before
    // this function returns. Removing it here also keeps the later pass out of the list.
    Scene::SetUpdateTimingHook(nullptr, nullptr);

    EXPECT_EQ(live.GetComponent<ProbeChild>()->Updates, 1);
    EXPECT_EQ(updater.Updates, 1);
    // The object carries two SlotHolders, and neither appears.
    EXPECT_EQ(visited, (std::vector<const ComponentType*>{&ComponentType::Of<ProbeChild>(),
                                                          &ComponentType::Of<PublicUpdater>()}));
    // Destroying a component that never joined the pass leaves the others in it.
    scene.Destroy(live.GetComponent<SlotHolder>());
    scene.FlushDestroyed();
    scene.Update();
    EXPECT_EQ(updater.Updates, 2);
    EXPECT_EQ(live.GetComponent<ProbeChild>()->Updates, 2);
}

// The first component destroys another object, asks for a flush and creates objects while the pass
// is running. The pass must neither touch the destroyed component nor visit the new ones.
TEST_F(SceneTest, UpdateIsSafeAgainstCreationAndDestructionDuringThePass) {
    GameObject& first = scene.CreateGameObject("First");
    GameObject& victim = scene.CreateGameObject("Victim");
    Probe* spawned = nullptr;
    Probe& killer = first.AddComponent<Probe>();
    // Placed after the killer in update order, so the pass would reach it.
    int victimUpdates = 0;
    // Counts in a local variable, because the victim's memory is gone by the time the result is
    // checked and its own counter could not be read.
    victim.AddComponent<Probe>().OnUpdate = [&](Probe&) { ++victimUpdates; };
    killer.OnUpdate = [&](Probe& self) {
        // Acts in the first pass only; without this the second pass would use the victim again
        // after it was freed.
        if (self.Updates != 1) return;
        scene.Destroy(&victim);
        scene.FlushDestroyed();  // deferred until the pass ends: victim's memory must survive it
        spawned = &scene.CreateGameObject("Spawned").AddComponent<Probe>();
        for (int i = 0; i < 100; ++i)
            scene.CreateGameObject("Filler");  // grows the lists
    };
    scene.Update();
    // The victim was destroyed before its turn, so it is skipped although its memory still exists.
    EXPECT_EQ(victimUpdates, 0) << "destroyed earlier in the same pass";
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->Updates, 0) << "components created during the pass start next frame";
    scene.Update();
    EXPECT_EQ(spawned->Updates, 1);
    EXPECT_EQ(killer.Updates, 2);
    EXPECT_EQ(scene.FindRoot("Victim"), nullptr);
}

// Instantiate runs Awake over the whole tree first and OnEnable afterwards. An OnEnable can
// therefore rely on the other copied components being awake. Going object by object would give
// Awake, OnEnable, Awake, OnEnable.
TEST_F(SceneTest, AwakeOfEveryCopiedComponentPrecedesAnyOnEnable) {
    GameObject& model = scene.CreateTemplate("Model");
    model.AddComponent<Probe>().Tag = "a";
    scene.CreateTemplate("Child", &model.GetTransform()).AddComponent<Probe>().Tag = "b";
    scene.Instantiate(model);
    // Tags are not reflected, so both copies carry the default tag: order is what matters here.
    EXPECT_EQ(g_journal,
              (std::vector<std::string>{"probe.Awake", "probe.Awake", "probe.OnEnable", "probe.OnEnable"}));
}

TEST_F(SceneTest, ComponentLookupsInChildren) {
    GameObject& root = scene.CreateGameObject("Root");
    GameObject& a = scene.CreateGameObject("A", &root.GetTransform());
    GameObject& b = scene.CreateGameObject("B", &root.GetTransform());
    Probe& pa = a.AddComponent<Probe>();
    Probe& pb = b.AddComponent<Probe>();
    a.SetActive(false);
    // A comes first but is inactive, so the default search passes over it and finds B. With true,
    // inactive objects count and A wins.
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &pb);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &pa);
    EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 1u);
    // Asking for the base type finds both Probes and nothing else: the transforms of the three
    // objects are not in the result.
    EXPECT_EQ(root.GetComponentsInChildren<Component>(true).size(), 2u);
    // The search upwards starts with the object itself.
    EXPECT_EQ(b.GetComponentInParent<Probe>(), &pb);
    scene.Destroy(&pb);
    EXPECT_EQ(b.GetComponent<Probe>(), nullptr) << "a destroyed component is absent at once";
    scene.FlushDestroyed();
    // The lookup above was already empty before the flush; the component count is checked after
    // it. The object itself stays.
    EXPECT_EQ(b.ComponentCount(), 0);
}

TEST_F(SceneTest, ClearDestroysLiveObjectsAndTemplates) {
    // The table is shared beyond this scene, so the test compares with the count at the start and
    // not with zero.
    const int before = HandleTable::LiveCount();
    Ref<GameObject> live = &scene.CreateGameObject("Live");
    Ref<GameObject> templ = &scene.CreateTemplate("Template");
    scene.Instantiate(*templ.Get()).AddComponent<Probe>();
    // No FlushDestroyed follows, so Clear has to release everything by itself, templates and
    // copies included.
    scene.Clear();
    EXPECT_FALSE(live);
    EXPECT_FALSE(templ);
    EXPECT_EQ(scene.RootCount(), 0);
    EXPECT_EQ(HandleTable::LiveCount(), before) << "every slot of the cleared objects is free again";
}

}  // namespace
}  // namespace Engine
