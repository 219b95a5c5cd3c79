/*
 * Checks that asset paths resolve to files under one root folder and that paths leading elsewhere
 * are refused. The fixture builds a small tree with an asset, a neighbouring folder and three
 * links, and the tests expect AssetRoot, whose functions are static, to point at that tree
 * already. Resolve carries the path rule; ReadText and Exists are checked to obey it too.
 */
#include "engine/assets/AssetRoot.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/engine/assets/AssetFolder.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

struct AssetRootTest : testing::Test {
    Testing::AssetFolder folder;

    void SetUp() override {
        folder.WriteAsset("db/UIDb.json", "{}");
        folder.Write(folder.Outside() / "secret.txt", "outside");
        // The sibling shares the root's name as a prefix: a string comparison would let it through.
        folder.Write(folder.Root().parent_path() / "assets2" / "x.txt", "sibling");
        // The writes above must come first: a link can only be created in a folder that exists,
        // and secret.json needs db.
        fs::create_directory_symlink(folder.Outside(), folder.Root() / "out");
        fs::create_symlink(folder.Outside() / "secret.txt", folder.Root() / "db" / "secret.json");
        fs::create_directory_symlink(folder.Root() / "db", folder.Root() / "alias");
    }
};

TEST_F(AssetRootTest, PathsStayInsideTheRoot) {
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"db/UIDb.json", true},
        {"db/../db/UIDb.json", true},  // ".." that stays inside is only a detour
        {"alias/UIDb.json", true},     // a link that stays inside is followed
        {"db/NotYet.json", true},      // resolving does not need the file to exist
        {"", false},
        {"/etc/passwd", false},
        {"../x", false},
        {"a/../../x", false},
        {"../assets2/x.txt", false},
        {"out/secret.txt", false},  // link to a folder outside
        {"db/secret.json", false},  // link to a file outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each row, so a refusal logged for an earlier path cannot satisfy this
        // one.
        LogCapture log;
        const ResolveResult result = AssetRoot::Resolve(c.path);
        EXPECT_EQ(result.Path.has_value(), c.allowed);
        EXPECT_EQ(result.Error.empty(), c.allowed);
        EXPECT_EQ(log.Contains("refused"), !c.allowed);
        if (!c.allowed) {
            EXPECT_FALSE(AssetRoot::ReadText(c.path).has_value());
            EXPECT_FALSE(AssetRoot::Exists(c.path));
        }
    }
    // The result is the real location with the link replaced, so alias/UIDb.json comes back as
    // db/UIDb.json.
    EXPECT_EQ(*AssetRoot::Resolve("alias/UIDb.json").Path, fs::canonical(folder.Root() / "db" / "UIDb.json"));
}

TEST_F(AssetRootTest, ReadsTextAndBytesAndExplainsFailures) {
    // The explicit length is needed because the first byte is NUL, which would otherwise end the
    // string at length 0.
    folder.WriteAsset("audio/clip.bin", std::string("\x00\x01\xff", 3));
    EXPECT_EQ(AssetRoot::ReadText("db/UIDb.json"), "{}");
    EXPECT_EQ(AssetRoot::ReadBytes("audio/clip.bin"), (std::vector<std::uint8_t>{0x00, 0x01, 0xff}));
    EXPECT_TRUE(AssetRoot::Exists("db/UIDb.json"));
    EXPECT_FALSE(AssetRoot::Exists("db"));  // folders are not files

    std::string error;
    EXPECT_FALSE(AssetRoot::ReadText("db/Missing.json", &error).has_value());
    // Just the root is made canonical here, since fs::canonical throws for a file that does not
    // exist.
    EXPECT_EQ(error, "file not found (looked for " +
                         (fs::canonical(folder.Root()) / "db/Missing.json").string() + ")");
    EXPECT_FALSE(AssetRoot::ReadBytes("db", &error).has_value());
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
    EXPECT_FALSE(AssetRoot::ReadText("../outside/secret.txt", &error).has_value());
    // The same string served the two failures before, so exact equality also shows that a new
    // error replaces the old text.
    EXPECT_EQ(error, "refused: leads outside the asset folder");
}

TEST_F(AssetRootTest, BadRootKeepsThePreviousOne) {
    LogCapture log;
    const fs::path before = AssetRoot::Root();
    EXPECT_FALSE(AssetRoot::SetRoot(folder.Root() / "no-such-folder"));
    // A root must be a folder: an existing file is turned down like a missing path, which gives
    // the two log lines below.
    EXPECT_FALSE(AssetRoot::SetRoot(folder.Root() / "db" / "UIDb.json"));
    EXPECT_EQ(AssetRoot::Root(), before);
    EXPECT_EQ(log.Count("is not an existing folder"), 2);
}

}  // namespace
}  // namespace Engine
