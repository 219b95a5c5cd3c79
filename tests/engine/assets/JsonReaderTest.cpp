/*
 * Checks how JSON text becomes typed values and how faults in it are worded. Text is parsed into a
 * document, a JsonReader refers to one node of it together with the file name and a pointer, and
 * children and elements are reached through further readers. A failed read returns false, leaves
 * its target alone and adds a line to a shared Problems list, so one pass can gather several
 * faults. Readers refer to the document and the list, and both must outlive them. Messages are
 * compared word for word, which makes their wording part of what is tested.
 */
#include "engine/assets/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/math/MathUtil.h"
#include "tests/engine/assets/AssetFolder.h"

namespace Engine {
namespace {

using nlohmann::json;

// The gap at 2 is deliberate test material: the number lies between valid ones and still has to be
// refused.
enum class Currency { Gold = 0, Gears = 1, Keys = 3 };
// Serves lookups by name and by number, and its order is the order in which error messages list
// the choices.
constexpr std::array<EnumName<Currency>, 3> CurrencyNames = {
    {{"Gold", Currency::Gold}, {"Gears", Currency::Gears}, {"Keys", Currency::Keys}}};

TEST(JsonReaderLoad, MalformedJsonNamesTheFileAndPlace) {
    Problems problems;
    EXPECT_FALSE(ParseJson("{\"a\": 1,\n \"b\" 2}", "db/UIDb.json", problems).has_value());
    ASSERT_EQ(problems.Count(), 1u);
    // The part after the byte number is worded by the JSON library, so this comparison can fail
    // after an upgrade of it.
    EXPECT_EQ(problems.Lines()[0],
              "db/UIDb.json: malformed JSON at line 2, column 6 (byte 15): syntax error while parsing object "
              "separator - unexpected number literal; expected ':'");
    // Empty text is malformed and not an empty document.
    EXPECT_FALSE(ParseJson("", "empty.json", problems).has_value());
    EXPECT_TRUE(problems.Contains("empty.json: malformed JSON at line 1, column 1"));
}

TEST(JsonReaderLoad, DuplicateKeysAreReportedWhereTheyAre) {
    Problems problems;
    const auto parsed = ParseJson(
        R"({"a": 1, "l": [{"x": 1}, {"y": [0, {"k/": 1, "k/": 2}], "y": 3}], "a": 2})", "f.json", problems);
    // A duplicate key is reported, yet parsing still yields a document.
    ASSERT_TRUE(parsed.has_value());
    // Lines come in the order in which the second keys occur in the text, so the innermost is
    // first. The slash in the key "k/" is written ~1, since a plain one would separate pointer
    // steps.
    EXPECT_EQ(problems.ToString(),
              "f.json: /l/1/y/1/k~1: duplicate key (the earlier value would be ignored)\n"
              "f.json: /l/1/y: duplicate key (the earlier value would be ignored)\n"
              "f.json: /a: duplicate key (the earlier value would be ignored)\n");
}

TEST(JsonReaderLoad, LoadsThroughTheAssetRoot) {
    Testing::AssetFolder folder;
    folder.WriteAsset("db/UIDb.json", R"({"_scale": 2})");
    Problems problems;
    const auto loaded = LoadJsonFile("db/UIDb.json", problems);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ((*loaded)["_scale"], 2);

    EXPECT_FALSE(LoadJsonFile("db/GunDb.json", problems).has_value());
    // A refused path and a missing file each add one line for the file as a whole, without a
    // pointer into it.
    EXPECT_FALSE(LoadJsonFile("../GunDb.json", problems).has_value());
    ASSERT_EQ(problems.Count(), 2u);
    EXPECT_EQ(problems.Lines()[0],
              "db/GunDb.json: file not found (looked for " +
                  (std::filesystem::canonical(folder.Root()) / "db/GunDb.json").string() + ")");
    EXPECT_EQ(problems.Lines()[1], "../GunDb.json: refused: leads outside the asset folder");
}

// A failed read reports exactly one line and leaves the target as it was.
TEST(JsonReaderTypes, WrongValuesReportOneLineEach) {
    const struct {
        // Most rows preset the target with a value that the document does not hold, so an unwanted
        // write is noticed even when the read returns false.
        const char* document;
        std::function<bool(const JsonReader&)> read;  // true when the target kept its old value
        const char* line;
    } cases[] = {
        {R"({"v": "ten"})",
         [](auto& r) {
             int v = 7;
             return !r.Read("v", v) && v == 7;
         },
         R"(f.json: /v: expected an integer, got "ten")"},
        {R"({"v": 1.5})",
         [](auto& r) {
             int v = 7;
             return !r.Read("v", v) && v == 7;
         },
         "f.json: /v: expected an integer, got 1.5"},
        {R"({"v": 3000000000})",
         [](auto& r) {
             // Fits a 64-bit JSON number but not an int. Narrowing it before the range check would
             // give -1294967296.
             int v = 7;
             return !r.Read("v", v) && v == 7;
         },
         "f.json: /v: expected an integer in [-2147483648, 2147483647], got 3000000000"},
        {R"({"v": -1})",
         [](auto& r) {
             // A plain conversion would turn -1 into 4294967295, the largest valid value.
             std::uint32_t v = 7;
             return !r.Read("v", v) && v == 7;
         },
         "f.json: /v: expected an integer in [0, 4294967295], got -1"},
        {R"({"v": true})",
         [](auto& r) {
             float v = 7;
             return !r.Read("v", v) && v == 7;
         },
         "f.json: /v: expected a number, got true"},
        {R"({"v": 1})",
         [](auto& r) {
             // Starts as false because treating 1 as a boolean would make it true.
             bool v = false;
             return !r.Read("v", v) && !v;
         },
         "f.json: /v: expected true or false, got 1"},
        {R"({"v": null})",
         [](auto& r) {
             std::string v = "x";
             return !r.Read("v", v) && v == "x";
         },
         "f.json: /v: expected a string, got null"},
        {R"({})",
         [](auto& r) {
             int v = 7;
             return !r.Read("v", v) && v == 7;
         },
         "f.json: /v: expected an integer, but the key is missing"},
        {R"([])",
         [](auto& r) {
             // The root itself has the wrong type. Its pointer is printed as "/", and the key is
             // not reported as missing on top.
             int v = 7;
             return !r.Read("v", v) && v == 7;
         },
         "f.json: /: expected an object, got an empty array"},
        {R"({"v": [1, 2]})",
         [](auto& r) {
             glm::vec3 v(7);
             return !r.Read("v", v) && v == glm::vec3(7);
         },
         "f.json: /v: expected an array of 3 numbers, got an array of 2 elements"},
        {R"({"v": [1, "x", 3]})",
         [](auto& r) {
             // The first component is good and the second is not. The vector must be stored whole
             // or left alone, and the pointer names the element at fault.
             glm::vec3 v(7);
             return !r.Read("v", v) && v == glm::vec3(7);
         },
         R"(f.json: /v/1: expected a number, got "x")"},
        {R"({"v": {"x": 1, "y": 2}})",
         [](auto& r) {
             // Vectors may also be objects with named components; here z is reported as a key of
             // its own.
             glm::vec3 v(7);
             return !r.Read("v", v) && v == glm::vec3(7);
         },
         "f.json: /v/z: expected a number, but the key is missing"},
        {R"({"v": [0, 0, 0, 0]})",
         [](auto& r) {
             // A quaternion of length 0 has no direction to normalise. The constructor takes w
             // first, so the preset is the identity, while JSON puts w last.
             glm::quat v(1, 0, 0, 0);
             return !r.Read("v", v) && v == glm::quat(1, 0, 0, 0);
         },
         "f.json: /v: expected a non-zero quaternion [x, y, z, w], got an array of 4 elements"},
        {R"({"v": "#12345"})",
         [](auto& r) {
             // Five digits fit neither the six of a colour nor the eight of a colour with alpha.
             glm::vec4 v(7);
             return !r.Read("v", v) && v == glm::vec4(7);
         },
         R"(f.json: /v: expected a colour "#rrggbb" or "#rrggbbaa", got "#12345")"},
        {R"({"v": {"r": 1, "g": 0.5}})",
         [](auto& r) {
             glm::vec4 v(7);
             return !r.Read("v", v) && v == glm::vec4(7);
         },
         "f.json: /v/b: expected a number, but the key is missing"},
        {R"({"v": [90, 0]})",
         [](auto& r) {
             // The element count picks the meaning: three are Euler degrees and four a quaternion,
             // so two match neither.
             glm::quat v(1, 0, 0, 0);
             return !r.Read("v", v) && v == glm::quat(1, 0, 0, 0);
         },
         "f.json: /v: expected a rotation (Euler degrees [x, y, z] or a quaternion [x, y, z, w]), got an "
         "array of 2 elements"},
        {R"({"v": "ten"})",
         [](auto& r) {
             // The bound is part of the expectation, so a value of the wrong type gets one message
             // that names both.
             float v = 7;
             return !r.ReadAtLeast("v", v, 0.0f) && v == 7;
         },
         R"(f.json: /v: expected a number >= 0, got "ten")"},
        {R"({"v": -0.5})",
         [](auto& r) {
             float v = 7;
             return !r.ReadAtLeast("v", v, 0.0f) && v == 7;
         },
         "f.json: /v: expected a number >= 0, got -0.5"},
        {R"({"v": 12})",
         [](auto& r) {
             int v = 7;
             return !r.ReadInRange("v", v, 0, 10) && v == 7;
         },
         "f.json: /v: expected an integer in [0, 10], got 12"},
        {R"({"v": 1.25})",
         [](auto& r) {
             float v = 7;
             return !r.ReadInRange("v", v, 0.0f, 1.0f) && v == 7;
         },
         "f.json: /v: expected a number in [0, 1], got 1.25"},
        {R"({"v": "Silver"})",
         [](auto& r) {
             Currency v = Currency::Gears;
             return !r.ReadEnum("v", v, CurrencyNames) && v == Currency::Gears;
         },
         R"(f.json: /v: expected one of Gold (0), Gears (1), Keys (3), got "Silver")"},
        {R"({"v": 2})",
         [](auto& r) {
             // Numbers are accepted for enums, but they must be in the table; lying between 1 and
             // 3 is not enough.
             Currency v = Currency::Gears;
             return !r.ReadEnum("v", v, CurrencyNames) && v == Currency::Gears;
         },
         "f.json: /v: expected one of Gold (0), Gears (1), Keys (3), got 2"},
        {R"({"v": "x"})",
         [](auto& r) {
             std::vector<int> v{7};
             return !r.ReadArray("v", v) && v.size() == 1;
         },
         R"(f.json: /v: expected an array, got "x")"},
        {R"({"v": [1, 2, 3]})",
         [](auto& r) {
             // A std::array needs exactly its own number of elements, whereas a vector takes its
             // size from the document.
             std::array<int, 2> v{7, 7};
             return !r.ReadArray("v", v) && v[0] == 7;
         },
         "f.json: /v: expected an array of 2 elements, got 3"},
        {R"({"v": [1]})", [](auto& r) { return !r.Child("v").At(1).Valid(); },
         "f.json: /v: expected an array of at least 2 elements, got an array of 1 element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const json document = json::parse(c.document);
        // A new list for each row, so the exact comparison below proves that the read reported one
        // line and no more.
        Problems problems;
        const JsonReader reader("f.json", document, problems);
        EXPECT_TRUE(c.read(reader));
        EXPECT_EQ(problems.ToString(), std::string(c.line) + "\n");
    }
}

TEST(JsonReaderTypes, GoodValuesAreStored) {
    // Holds accepted spellings that are easy to break: 3.0 for an integer, 2 for a float, an
    // unsigned value above the int range, vectors as arrays or objects, and an enum by name or by
    // number.
    const json document = json::parse(R"({
        "i": 3.0, "u": 4000000000, "f": 2, "b": true, "s": "snow", "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3},
        "v4": [1, 2, 3, 4], "iv": [5, -6], "q": [0, 0, 0, 2], "e": [90, 0, 0], "c": "Keys", "n": 1,
        "list": [1.5, 2.5], "pair": [4, 5], "r": 0.5,
        "hex": "#ff8000", "hexa": "#FF800080", "rgb": {"r": 1, "g": 0.5, "b": 0}, "rot": [90, 0, 0],
        "iv3": {"x": 1, "y": 2, "z": 3}
    })");
    Problems problems;
    const JsonReader r("f.json", document, problems);
    int i = 0;
    std::uint32_t u = 0;
    float f = 0, range = 0;
    bool b = false;
    std::string s;
    glm::vec2 v2;
    glm::vec3 v3;
    glm::vec4 v4;
    glm::ivec2 iv;
    glm::quat q, e;
    Currency c = Currency::Gold, n = Currency::Gold;
    std::vector<float> list;
    std::array<int, 2> pair{};
    // The chain stops at the first failed read and later targets keep their defaults. The check of
    // the problem list that follows then names the culprit.
    EXPECT_TRUE(r.Read("i", i) && r.Read("u", u) && r.Read("f", f) && r.Read("b", b) && r.Read("s", s) &&
                r.Read("v2", v2) && r.Read("v3", v3) && r.Read("v4", v4) && r.Read("iv", iv) &&
                r.Read("q", q) && r.ReadEuler("e", e) && r.ReadEnum("c", c, CurrencyNames) &&
                r.ReadEnum("n", n, CurrencyNames) && r.ReadArray("list", list) && r.ReadArray("pair", pair) &&
                r.ReadInRange("r", range, 0.0f, 1.0f));
    EXPECT_EQ(problems.ToString(), "");
    EXPECT_EQ(i, 3);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(f, 2.0f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "snow");
    EXPECT_EQ(v2, glm::vec2(1, 2));
    EXPECT_EQ(v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(v4, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(iv, glm::ivec2(5, -6));
    // The document's [0, 0, 0, 2] has w = 2 in last place. Dividing by the length 2 gives w = 1,
    // which the glm constructor takes first.
    EXPECT_EQ(q, glm::quat(1, 0, 0, 0));  // normalised
    // Compared by the angle between the rotations with a small tolerance, because trigonometry on
    // floats rarely gives equal components.
    EXPECT_LT(Math::Angle(e, Math::EulerToQuaternion({90, 0, 0})), 1e-3f);
    EXPECT_EQ(c, Currency::Keys);
    EXPECT_EQ(n, Currency::Gears);
    EXPECT_EQ(list, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(pair, (std::array<int, 2>{4, 5}));
    EXPECT_EQ(range, 0.5f);

    // Colours: hex with and without alpha and the channel object are one value; rotations take Euler
    // degrees where a quaternion is expected.
    glm::vec4 hex, hexa, rgb;
    glm::quat rot;
    glm::ivec3 iv3;
    EXPECT_TRUE(r.Read("hex", hex) && r.Read("hexa", hexa) && r.Read("rgb", rgb) && r.Read("rot", rot) &&
                r.Read("iv3", iv3));
    EXPECT_EQ(problems.ToString(), "");
    // Two hex digits are divided by 255: 0x80 is 128, so about 0.50196 and not 0.5.
    EXPECT_NEAR(hex.g, 128.0f / 255.0f, 1e-6f);
    // Without alpha digits a colour is opaque, and the same holds for the channel object without
    // "a" below.
    EXPECT_EQ(hex.a, 1.0f);
    EXPECT_NEAR(hexa.a, 128.0f / 255.0f, 1e-6f);
    // Upper-case and lower-case digits give the same colour.
    EXPECT_EQ(glm::vec3(hexa), glm::vec3(hex));
    EXPECT_EQ(rgb, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_LT(Math::Angle(rot, Math::EulerToQuaternion({90, 0, 0})), 1e-3f);
    EXPECT_EQ(iv3, glm::ivec3(1, 2, 3));
}

TEST(JsonReaderTypes, OptionalKeysMayBeAbsentButNotWrong) {
    const json document = json::parse(R"({"present": "x"})");
    Problems problems;
    const JsonReader r("f.json", document, problems);
    int absent = 7, present = 7;
    // Both calls return false, so the result alone does not tell an absent key from a wrong one.
    // The difference is in the problem list, which gains a line for the wrong type alone.
    EXPECT_FALSE(r.ReadOptional("absent", absent));
    EXPECT_FALSE(r.ReadOptional("present", present));
    EXPECT_EQ(absent, 7);
    EXPECT_EQ(present, 7);
    EXPECT_EQ(problems.ToString(), "f.json: /present: expected an integer, got \"x\"\n");
    // The absent child yields an invalid reader without a report, so the count stays at the one
    // line from above.
    EXPECT_FALSE(r.OptionalChild("absent").Valid());
    EXPECT_EQ(problems.Count(), 1u);
}

// The shape of a real configuration file, with several faults in different places.
TEST(JsonReaderFile, EveryProblemInAFileIsReported) {
    const json document = json::parse(R"({
        "_guns": [
            {"_name": "Torch", "_price": {"Amount": 10, "Currency": "Gold"}},
            {"_name": 5, "_price": {"Amount": 20, "Currency": "Gold"}},
            {"_name": "Blaster", "_price": {"Amount": "ten", "Currency": "Gems"}},
            {"_name": "Nozzle", "_pirce": {"Amount": 30, "Currency": "Gold"}}
        ],
        "_sizee": 3
    })");
    struct Gun {
        std::string Name;
        // A price below 0 cannot be stored by ReadAtLeast with bound 0, so -1 marks a price that
        // was not read.
        float Price = -1;
        Currency Kind = Currency::Gold;
    };
    std::vector<Gun> guns;
    Problems problems;
    const JsonReader db("db/GunDb.json", document, problems);
    // "_size" is allowed but absent. This check looks for keys that should not be there and does
    // not demand the ones it lists.
    db.RejectUnknownKeys({"_guns", "_size"});
    // The callback returns nothing, so the false expected below has to come from the problems and
    // not from the callback's result. A faulty entry does not end the loop, which is how four guns
    // are stored.
    const bool clean = db.ForEach("_guns", [&](JsonReader& entry, int) {
        // The reference is good until the next emplace_back may move the guns, so it must not be
        // kept beyond this call.
        Gun& gun = guns.emplace_back();
        entry.RejectUnknownKeys({"_name", "_price"});
        entry.Read("_name", gun.Name);
        // For the entry with "_pirce" this reports the missing key and returns an invalid reader,
        // on which the two reads below stay silent.
        const JsonReader price = entry.Child("_price");
        price.ReadAtLeast("Amount", gun.Price, 0.0f);
        price.ReadEnum("Currency", gun.Kind, CurrencyNames);
    });
    EXPECT_FALSE(clean);
    // Lines follow the order of the calls, not of the document: "_sizee" stands last in the text
    // but is checked first. The third gun gives two lines, since a bad amount does not keep the
    // currency from being read.
    EXPECT_EQ(problems.ToString(),
              "db/GunDb.json: /_sizee: unknown key (did you mean \"_size\"?)\n"
              "db/GunDb.json: /_guns/1/_name: expected a string, got 5\n"
              "db/GunDb.json: /_guns/2/_price/Amount: expected a number >= 0, got \"ten\"\n"
              "db/GunDb.json: /_guns/2/_price/Currency: expected one of Gold (0), Gears (1), Keys (3), got "
              "\"Gems\"\n"
              "db/GunDb.json: /_guns/3/_pirce: unknown key (did you mean \"_price\"?)\n"
              "db/GunDb.json: /_guns/3/_price: missing required key\n");
    ASSERT_EQ(guns.size(), 4u);
    EXPECT_EQ(guns[0].Price, 10);
    EXPECT_EQ(guns[2].Price, -1);  // the bad value left the default alone
    EXPECT_EQ(guns[3].Name, "Nozzle");
}

TEST(JsonReaderFile, AFaultIsReportedOnceNotPerField) {
    const json document = json::parse(R"({"_price": "cheap", "_list": [1, 2]})");
    Problems problems;
    const JsonReader r("f.json", document, problems);
    int amount = 0;
    // The missing key is reported here, once. Reads from this reader and from its children add
    // nothing.
    const JsonReader missing = r.Child("_cost");
    missing.Read("Amount", amount);
    missing.Child("Deeper").Read("Amount", amount);
    // The key exists but holds a string. However often the reader is then used as an object, the
    // list gains a single line.
    const JsonReader notAnObject = r.Child("_price");
    notAnObject.Read("Amount", amount);
    notAnObject.Read("Currency", amount);
    notAnObject.RejectUnknownKeys({"Amount"});
    r.RequireKeys({"_list", "_name"});
    // Repeats the fault on purpose: silence covers readers that are already broken, and r is a
    // good one. RequireKeys and Read therefore each report the key in their own words.
    r.Read("_name", amount);
    EXPECT_EQ(problems.ToString(),
              "f.json: /_cost: missing required key\n"
              "f.json: /_price: expected an object, got \"cheap\"\n"
              "f.json: /_name: missing required key\n"
              "f.json: /_name: expected an integer, but the key is missing\n");
}

TEST(JsonReaderFile, PointersEscapeSlashAndTilde) {
    const json document = json::parse(R"({"a/b": {"m~n": [0, "bad"]}})");
    Problems problems;
    const JsonReader r("f.json", document, problems);
    const JsonReader element = r.Child("a/b").Child("m~n").At(1);
    EXPECT_EQ(element.Pointer(), "/a~1b/m~0n/1");
    // Compares addresses, not values: the pointer text leads the JSON library to the very node
    // that the reader refers to, so the reader works on the document and not on a copy.
    EXPECT_EQ(&document.at(json::json_pointer(element.Pointer())), &element.Node());
    int value = 0;
    // Get reads the reader's own node, where Read would look up a key below it.
    element.Get(value);
    EXPECT_EQ(problems.ToString(), "f.json: /a~1b/m~0n/1: expected an integer, got \"bad\"\n");
    // The tilde has to be escaped before the slash. In the other order the ~1 made from a slash
    // would be escaped again and become ~01.
    EXPECT_EQ(JsonReader::EscapeToken("~/~1"), "~0~1~01");
}

TEST(JsonReaderFile, AssetPathsMustNameFilesInsideTheRoot) {
    Testing::AssetFolder folder;
    // The content is not an image, and the path is still accepted below: the checks concern the
    // path and the file's existence, not what is in it.
    folder.WriteAsset("textures/snow.png", "png");
    const json document = json::parse(
        R"({"ok": "textures/snow.png", "missing": "textures/ice.png", "out": "../outside/x.png",
            "sound": "textures/snow.png", "none": null})");
    Problems problems;
    const JsonReader r("db/UIDb.json", document, problems);
    // Holds the wording for messages and the required extension; an optional third value, used
    // below, permits null.
    const AssetPathKind icon{"an icon", ".png"};
    std::string ok, missing = "keep", out = "keep", sound = "keep", none = "keep", notNullable = "keep";
    EXPECT_TRUE(r.ReadAssetPath("ok", ok, icon));
    // Without a kind any extension will do, and the message speaks of an existing asset file
    // instead.
    EXPECT_FALSE(r.ReadAssetPath("missing", missing));
    EXPECT_FALSE(r.ReadAssetPath("out", out, icon));
    // The file exists, so the refusal here rests on the extension alone.
    EXPECT_FALSE(r.ReadAssetPath("sound", sound, {"a sound clip", ".ogg"}));
    // A permitted null counts as success and stores an empty path, which replaces the preset
    // "keep".
    EXPECT_TRUE(r.ReadAssetPath("none", none, {"an icon", ".png", true}));
    EXPECT_FALSE(r.ReadAssetPath("none", notNullable, icon));
    EXPECT_EQ(ok, "textures/snow.png");
    EXPECT_EQ(none, "");
    // One comparison covers the four refused targets; a changed one would break the joined text.
    EXPECT_EQ(missing + out + sound + notNullable, "keepkeepkeepkeep");
    EXPECT_EQ(
        problems.ToString(),
        "db/UIDb.json: /missing: expected a path of an existing asset file, got \"textures/ice.png\" "
        "(file not found)\n"
        "db/UIDb.json: /out: expected an icon (a .png path in the asset folder), got \"../outside/x.png\" "
        "(refused: leads outside the asset folder)\n"
        "db/UIDb.json: /sound: expected a sound clip (a .ogg path in the asset folder), got "
        "\"textures/snow.png\"\n"
        "db/UIDb.json: /none: expected an icon (a .png path in the asset folder), got null\n");
}

TEST(JsonReaderDeathTest, ExitWithProblemsPrintsEveryLineAndExitsWithTwo) {
    Problems problems;
    problems.Add("db/A.json", "/x", "expected a number, got null");
    problems.AddFileProblem("db/B.json", "file not found");
    problems.AddFileProblem("db/B.json", "file not found");  // the same fault found twice is one problem
    EXPECT_EQ(problems.Count(), 2u);
    // The call runs in a child process, so its exit does not end the test run. The expected text
    // is a regular expression matched against the child's standard error, and the closing total
    // counts the merged problem once.
    EXPECT_EXIT(ExitWithProblems(problems), testing::ExitedWithCode(2),
                "db/A.json: /x: expected a number, got null\ndb/B.json: file not found\n2 problems");
}

}  // namespace
}  // namespace Engine
