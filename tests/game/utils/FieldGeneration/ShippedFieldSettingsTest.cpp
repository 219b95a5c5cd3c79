// The authored field settings as level building uses them: fields of one size must differ from seed
// to seed while the floor still runs nearly the whole length of the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/db/UIDb.h"
#include "game/utils/FieldGeneration/SlowGenerator.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Utils::FieldGeneration {
namespace {

TEST(ShippedFieldSettings, FieldsOfOneSizeVaryAndRunTheFieldsLength) {
    Systems::Testing::LoadedLevel level;
    ASSERT_NE(level.Db, nullptr);
    const FieldGenerationConfig shipped = level.Db->UIDb().SnowFieldConfig();

    struct Case {
        int Width;
        size_t MinLayouts;  // of 20 seeds; the 5-wide field has only nine interior cells
    };
    for (const Case c : {Case{5, 3}, Case{6, 10}, Case{7, 10}}) {
        FieldGenerationConfig config = shipped;
        config.FieldWidth = config.FieldHeight = c.Width;
        std::set<std::string> layouts;
        for (uint32_t i = 0; i < 20; ++i) {
            // Spread like the level seeds, which are drawn below 65535.
            const uint32_t seed = (i * 2654435761u) % 65535u;
            Engine::JobArray<SnowCellType> grid = SlowGenerator::GenerateField(seed, config);
            std::string layout;
            int lowest = c.Width, highest = -1;
            for (int cell = 0; cell < grid.Length(); ++cell) {
                layout += ".#W"[static_cast<int>(grid[cell])];
                if (grid[cell] != SnowCellType::Floor) continue;
                lowest = std::min(lowest, cell / c.Width);
                highest = std::max(highest, cell / c.Width);
            }
            grid.Dispose();
            layouts.insert(layout);
            // The interior has width - 2 rows; the floor may leave out at most one of them.
            EXPECT_GE(highest - lowest + 1, c.Width - 3) << "width " << c.Width << " seed " << seed << "\n"
                                                         << layout;
        }
        EXPECT_GE(layouts.size(), c.MinLayouts) << "width " << c.Width;
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Utils::FieldGeneration
