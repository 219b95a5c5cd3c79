/*
 * Checks that PrefabLoader turns JSON files into template objects of a Scene, and that bad input
 * yields exact problem lines and a null result. Two small component types are registered under
 * test names, so the JSON can mention them and their reflected fields can be read back. The
 * fixture empties a directory for the running test and makes it the asset root; a test then writes
 * its files there and loads them by path relative to that root. Loader, scene and problem list
 * belong to the fixture object, so cached templates do not pass from one test to the next.
 */
#include "engine/scene/PrefabLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

// The values are not positions in the name table: Gold is 0 but stands second there. A reader that
// used the position instead of the value would go wrong.
enum class Currency { None = -1, Gold = 0, Gems = 2 };

// Needs no Reflect because it has no fields. It is the target of a typed component reference,
// which resolves to an object only when that object carries this component.
class Marker : public Component {};

// Element of a reflected list. Its Ref must be resolved even though it sits in a struct inside a
// vector, and a fault in it is reported with the list index in the pointer, as in
// /_slots/0/Amount.
struct Slot {
    int Amount = 0;
    Ref<Transform> Point;
    template <class V>
    void Reflect(V& v) {
        v.Field("Amount", Amount);
        v.Field("Point", Point);
    }
};

// Has one field for each kind of value these tests load. The defaults differ from what the build
// test writes, so a field the loader skipped fails its check; only the alpha of the colour ends up
// equal to its default.
class Holder : public Component {
public:
    bool _flag = false;
    int _count = 0;
    float _radius = 1.0f;
    Currency _currency = Currency::None;
    glm::vec3 _offset{0.0f, 0.0f, -1.0f};
    glm::vec4 _colour{1.0f};
    glm::quat _turn{1.0f, 0.0f, 0.0f, 0.0f};
    std::string _caption;
    Ref<Transform> _itemPoint;
    Ref<Marker> _marker;
    Ref<GameObject> _coin;
    std::vector<int> _ids;
    std::vector<Slot> _slots;

    // The string given to Field is both the JSON key and the last step of the pointer in a problem
    // line. A key that is not listed here is reported as unknown, so renaming one means changing
    // the JSON and the expected lines together.
    template <class V>
    void Reflect(V& v) {
        v.Field("_flag", _flag);
        v.Field("_count", _count);
        v.Field("_radius", _radius);
        v.Field("_currency", _currency);
        v.Field("_offset", _offset);
        v.Field("_colour", _colour);
        v.Field("_turn", _turn);
        v.Field("_caption", _caption);
        v.Field("_itemPoint", _itemPoint);
        v.Field("_marker", _marker);
        v.Field("_coin", _coin);
        v.Field("_ids", _ids);
        v.Field("_slots", _slots);
    }
};

}  // namespace

// A specialization cannot be declared inside the unnamed namespace when its primary template
// belongs to Engine. That is why the unnamed namespace closes before this and opens again after
// it.
template <>
struct EnumNames<Currency> {
    // The order here is the order in the message for a bad name: None (-1), Gold (0), Gems (2).
    static constexpr std::pair<const char*, Currency> Values[] = {
        {"None", Currency::None}, {"Gold", Currency::Gold}, {"Gems", Currency::Gems}};
};

namespace {

class PrefabLoaderTest : public ::testing::Test {
protected:
    // Runs before each test, so the two registrations are repeated when several tests share a
    // process. A fatal failure here makes gtest skip the test body.
    void SetUp() override {
        ComponentRegistry::Register<Holder>("TestHolder");
        ComponentRegistry::Register<Marker>("TestMarker");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name is part of the path, so tests do not see or delete each other's
        // files.
        _root = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "prefabs" / info->name();
        // Files left by an earlier run would otherwise still be found, which matters for tests
        // that expect a file to be absent.
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "prefabs");
        ASSERT_TRUE(AssetRoot::SetRoot(_root));
    }

    // The stream is a temporary, so it is flushed and closed at the end of the statement and a
    // Load on the next line reads the whole text. The path is the same relative one the loader is
    // given.
    void Write(const std::string& path, const std::string& text) { std::ofstream(_root / path) << text; }

    std::filesystem::path _root;
    // Must be declared before the loader: members are built in this order and destroyed in
    // reverse, so the scene exists for the loader's whole life.
    Scene scene;
    PrefabLoader loader{scene};
    Problems problems;
};

// The single number for scale stands for all three axes; the build test reads it back as (0.5,
// 0.5, 0.5).
constexpr const char* CoinJson = R"({"name": "Coin", "scale": 0.5, "components": [{"type": "TestMarker"}]})";

TEST_F(PrefabLoaderTest, BuildsATemplateWithFieldsReferencesAndNestedPrefabs) {
    Write("prefabs/Coin.json", CoinJson);
    // References come in two forms. _itemPoint and _marker hold paths from this prefab's root,
    // while _coin holds the path of another file. The vectors are also mixed on purpose of
    // coverage: position is an array, _offset an object with x, y and z, and both rotations are
    // three angles in degrees.
    Write("prefabs/Exchanger.json", R"({
        "name": "Exchanger", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "TestHolder", "_flag": true, "_count": 4, "_radius": 2.5,
            "_currency": "Gems", "_offset": {"x": 0, "y": 1, "z": 0}, "_colour": "#ff8000", "_turn": [0, 180, 0],
            "_caption": "Trade", "_itemPoint": "Body/ItemPoint", "_marker": "Body/Coin",
            "_coin": "prefabs/Coin.json", "_ids": [3, 1], "_slots": [{"Amount": 2, "Point": ""}]}],
        "children": [{"name": "Body", "active": false, "children": [
            {"name": "ItemPoint", "position": [0, 0.5, 0]},
            {"prefab": "prefabs/Coin.json", "position": [1, 0, 0]}]}]
    })");

    GameObject* templ = loader.Load("prefabs/Exchanger.json", problems);
    ASSERT_NE(templ, nullptr) << problems.ToString();
    EXPECT_TRUE(problems.Empty());
    EXPECT_TRUE(templ->IsTemplate());
    EXPECT_EQ(templ->Name(), "Exchanger");
    EXPECT_NEAR(templ->GetTransform().Position().z, 3.0f, 1e-5f);

    Holder* h = templ->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->_flag);
    EXPECT_EQ(h->_count, 4);
    EXPECT_EQ(h->_radius, 2.5f);
    EXPECT_EQ(h->_currency, Currency::Gems);
    EXPECT_EQ(h->_offset, glm::vec3(0, 1, 0));
    // The green byte is hex 80, which is 128 of 255, about 0.502. The text has no alpha digits,
    // and alpha is then 1.
    EXPECT_NEAR(h->_colour.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(h->_colour.a, 1.0f);
    // Turning +z and looking at the result avoids comparing quaternions directly, where q and -q
    // mean the same turn. A yaw of 180 degrees sends (0, 0, 1) to (0, 0, -1).
    EXPECT_NEAR((h->_turn * glm::vec3(0, 0, 1)).z, -1.0f, 1e-5f);
    EXPECT_EQ(h->_caption, "Trade");
    EXPECT_EQ(h->_ids, (std::vector<int>{3, 1}));
    Transform* itemPoint = templ->GetTransform().Find("Body/ItemPoint");
    ASSERT_NE(itemPoint, nullptr);
    EXPECT_EQ(h->_itemPoint.Get(), itemPoint);
    ASSERT_EQ(h->_slots.size(), 1u);
    EXPECT_EQ(h->_slots[0].Point.Get(), &templ->GetTransform());

    // The nested copy keeps the nested file's components and scale, with this file's placement.
    Transform* nested = templ->GetTransform().Find("Body/Coin");
    ASSERT_NE(nested, nullptr);
    // The path Body/Coin crosses into the nested file: the child entry gives no name, so the
    // object keeps the name Coin from its own file. The reference can therefore resolve only once
    // nested prefabs are built.
    EXPECT_EQ(h->_marker.Get(), nested->GetGameObject().GetComponent<Marker>());
    EXPECT_EQ(nested->LocalScale(), glm::vec3(0.5f));
    EXPECT_EQ(nested->LocalPosition(), glm::vec3(1, 0, 0));
    // Body was loaded inactive, yet the path lookups above went through it, so they do not depend
    // on the active state.
    EXPECT_FALSE(nested->Parent()->GetGameObject().ActiveSelf());

    // The referenced template is the cached one, loaded once.
    GameObject* coin = loader.Cached("prefabs/Coin.json");
    // Nothing has asked for this file directly yet. Loading the outer prefab put it in the cache.
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(h->_coin.Get(), coin);
    EXPECT_EQ(loader.Load("prefabs/Coin.json", problems), coin);
    EXPECT_EQ(loader.Load("prefabs/Exchanger.json", problems), templ);

    // A live copy points inside itself, and still at the shared coin template.
    GameObject& live = scene.Instantiate(*templ);
    Holder* copy = live.GetComponent<Holder>();
    EXPECT_EQ(copy->_itemPoint.Get(), live.GetTransform().Find("Body/ItemPoint"));
    EXPECT_EQ(copy->_marker.Get(),
              live.GetTransform().Find("Body/Coin")->GetGameObject().GetComponent<Marker>());
    // The coin lies outside the copied tree, so the Ref is carried over as it is, unlike the two
    // above that move to the copy's own objects.
    EXPECT_EQ(copy->_coin.Get(), coin);
    EXPECT_EQ(copy->_currency, Currency::Gems);
}

// Puts one faulty component at a time into a file that is otherwise valid, and expects exactly one
// line for it.
TEST_F(PrefabLoaderTest, EachFaultIsOneLineNamingFileAndPointer) {
    Write("prefabs/Coin.json", CoinJson);
    struct Case {
        const char* component;  // the fields of one TestHolder
        const char* line;
    };
    // The pointer names the deepest place the fault can be pinned to. An array of the wrong length
    // is reported at _offset itself, but an object lacking z is reported at _offset/z.
    const Case cases[] = {
        {R"("type": "Nope")",
         R"(prefabs/Bad.json: /components/0/type: expected a registered component type, got unknown component "Nope")"},
        {R"("type": "TestHolder", "_nope": 1)", R"(prefabs/Bad.json: /components/0/_nope: unknown key)"},
        {R"("type": "TestHolder", "_radius": "far")",
         R"(prefabs/Bad.json: /components/0/_radius: expected a number, got "far")"},
        {R"("type": "TestHolder", "_flag": 1)",
         R"(prefabs/Bad.json: /components/0/_flag: expected true or false, got 1)"},
        {R"("type": "TestHolder", "_offset": [1, 2])",
         R"(prefabs/Bad.json: /components/0/_offset: expected an array of 3 numbers, got an array of 2 elements)"},
        {R"("type": "TestHolder", "_offset": {"x": 1, "y": 2})",
         R"(prefabs/Bad.json: /components/0/_offset/z: expected a number, but the key is missing)"},
        {R"("type": "TestHolder", "_turn": [0, 0, 0, 0])",
         R"(prefabs/Bad.json: /components/0/_turn: expected a non-zero quaternion [x, y, z, w], got an array of 4 elements)"},
        {R"("type": "TestHolder", "_coin": "../Coin.json")",
         R"(prefabs/Bad.json: /components/0/_coin: expected a template file (a .json path in the asset folder), got "../Coin.json" (refused: leads outside the asset folder))"},
        {R"("type": "TestHolder", "_colour": "#12345")",
         R"(prefabs/Bad.json: /components/0/_colour: expected a colour "#rrggbb" or "#rrggbbaa", got "#12345")"},
        {R"("type": "TestHolder", "_currency": "Silver")",
         R"(prefabs/Bad.json: /components/0/_currency: expected one of None (-1), Gold (0), Gems (2), got "Silver")"},
        {R"("type": "TestHolder", "_coin": "prefabs/Missing.json")",
         R"(prefabs/Bad.json: /components/0/_coin: expected a template file (a .json path in the asset folder), got "prefabs/Missing.json" (file not found))"},
        {R"("type": "TestHolder", "_itemPoint": "Body/Nope")",
         R"(prefabs/Bad.json: /components/0/_itemPoint: expected a path to an object of this prefab, got "Body/Nope" (no such object))"},
        {R"("type": "TestHolder", "_marker": "Body")",
         R"(prefabs/Bad.json: /components/0/_marker: expected an object with a TestMarker component, got "Body" without one)"},
        {R"("type": "TestHolder", "_slots": [{"Amount": 1.5}])",
         R"(prefabs/Bad.json: /components/0/_slots/0/Amount: expected an integer, got 1.5)"},
    };
    for (const Case& c : cases) {
        const int rootsBefore = scene.RootCount();
        // A new list for each case, so the comparison below sees the lines of this case alone.
        Problems found;
        // The first case becomes {"components": [{"type": "Nope"}], "children": [{"name":
        // "Body"}]}. The Body child lets the _marker case find an object without the component,
        // and lets Body/Nope fail at its second step.
        const std::string text =
            std::string(R"({"components": [{)") + c.component + R"(}], "children": [{"name": "Body"}]})";
        EXPECT_EQ(loader.LoadFromText("prefabs/Bad.json", text, found), nullptr) << c.component;
        EXPECT_EQ(found.Lines(), std::vector<std::string>{c.line}) << c.component;
        // Finishes pending destruction before the roots are counted.
        scene.FlushDestroyed();
        EXPECT_EQ(scene.RootCount(), rootsBefore) << "a failed file leaves nothing behind: " << c.component;
        EXPECT_EQ(loader.Cached("prefabs/Bad.json"), nullptr);
    }
}

// Shows that loading goes on after a fault, within a file and into its nested files, so one load
// lists everything there is to correct.
TEST_F(PrefabLoaderTest, ReportsEveryProblemOfAFileAndOfNestedFiles) {
    Write("prefabs/Broken.json", R"({"components": [{"type": "TestHolder", "_count": "x"}]})");
    // Self.json is reached from Main.json, but the cycle is reported against Self.json, where the
    // offending entry stands.
    Write("prefabs/Self.json", R"({"children": [{"prefab": "prefabs/Self.json"}]})");
    Write("prefabs/Main.json", R"({
        "colour": 1,
        "components": [{"type": "Ghost"}, {"type": "TestHolder", "_count": true, "_ids": 3}],
        "children": [{"prefab": "prefabs/Broken.json"}, {"prefab": "prefabs/Self.json"}]})");
    EXPECT_EQ(loader.Load("prefabs/Main.json", problems), nullptr);
    // The lines follow the order of reading: Main's own key, its components by index, then the
    // nested files in child order. The unknown type at index 0 does not stop index 1, which adds a
    // line for each of its two bad fields.
    const std::vector<std::string> expected = {
        R"(prefabs/Main.json: /colour: unknown key (known keys: name, active, position, rotation, scale, components, children, prefab))",
        R"(prefabs/Main.json: /components/0/type: expected a registered component type, got unknown component "Ghost")",
        R"(prefabs/Main.json: /components/1/_count: expected an integer, got true)",
        R"(prefabs/Main.json: /components/1/_ids: expected an array, got 3)",
        R"(prefabs/Broken.json: /components/0/_count: expected an integer, got "x")",
        R"(prefabs/Self.json: /children/0/prefab: expected a template that does not contain itself, got "prefabs/Self.json" (a cycle))",
    };
    EXPECT_EQ(problems.Lines(), expected);
    // Read again into the same list, every line is already there: the file still fails.
    Write("prefabs/Typo.json", R"({"colour": 1})");
    Problems again;
    EXPECT_EQ(loader.Load("prefabs/Typo.json", again), nullptr);
    // The list drops repeated lines, so this load adds none. Success therefore cannot be judged by
    // whether the list grew.
    EXPECT_EQ(loader.Load("prefabs/Typo.json", again), nullptr);
    EXPECT_EQ(again.Count(), 1u);
    scene.FlushDestroyed();
    EXPECT_EQ(scene.RootCount(), 0);

    // A failed file is not cached: once fixed, it loads.
    Write("prefabs/Broken.json", CoinJson);
    // The list still holds the six earlier lines, so old entries in it do not make a good file
    // fail.
    EXPECT_NE(loader.Load("prefabs/Broken.json", problems), nullptr);
}

TEST_F(PrefabLoaderTest, MissingOrMalformedFileIsReportedOnce) {
    // The text ends right after the colon, so it is not valid JSON.
    Write("prefabs/Malformed.json", R"({"name": )");
    EXPECT_EQ(loader.Load("prefabs/Absent.json", problems), nullptr);
    EXPECT_EQ(loader.Load("prefabs/Malformed.json", problems), nullptr);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(problems.Count(), 2u) << problems.ToString();
    // Compares just the file prefix, which leaves the wording after it free to change.
    EXPECT_TRUE(problems.Lines()[0].starts_with("prefabs/Absent.json: ")) << problems.Lines()[0];
    EXPECT_TRUE(problems.Lines()[1].starts_with("prefabs/Malformed.json: ")) << problems.Lines()[1];
}

}  // namespace
}  // namespace Engine
