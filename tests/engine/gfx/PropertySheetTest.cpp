#include "engine/gfx/PropertySheet.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace Engine::Gfx {
namespace {

// Removed and cleared values keep their storage for later ids: what a later id reads must be its
// own value, of its own kind, and a copied-over sheet must hold exactly the source's ids.
TEST(PropertySheet, ReusedStorageHoldsOnlyTheNewValues) {
    PropertySheet sheet;
    const float array[] = {1.f, 2.f, 3.f};
    sheet.SetFloatArray(1, array, 3);
    sheet.SetMatrix(2, glm::mat4(2.f));
    sheet.SetTexture(3, RenderTargetHandle{});
    sheet.Remove(1);
    sheet.Remove(2);
    EXPECT_FALSE(sheet.Has(1));
    EXPECT_FALSE(sheet.Has(2));

    // New ids take the removed storage: a float where an array was, a vector where a matrix was.
    sheet.SetFloat(7, 0.5f);
    sheet.SetVector(8, {1.f, 2.f, 3.f, 4.f});
    EXPECT_EQ(sheet.Count(), 3);
    EXPECT_EQ(sheet.GetFloat(7), 0.5f);
    EXPECT_EQ(sheet.GetVector(8), glm::vec4(1.f, 2.f, 3.f, 4.f));
    ASSERT_NE(sheet.Find(7), nullptr);
    EXPECT_TRUE(std::holds_alternative<float>(*sheet.Find(7)));
    EXPECT_FALSE(sheet.Has(1));

    // An array on reused storage holds only what was set now.
    sheet.Remove(7);
    const float shorter[] = {9.f};
    sheet.SetFloatArray(9, shorter, 1);
    ASSERT_NE(sheet.Find(9), nullptr);
    EXPECT_EQ(std::get<std::vector<float>>(*sheet.Find(9)), std::vector<float>{9.f});

    // Copying over: ids the source lacks go, the source's come with its values.
    PropertySheet source;
    source.SetFloat(8, 4.f);
    source.SetFloat(11, 5.f);
    sheet = source;
    EXPECT_EQ(sheet.Count(), 2);
    EXPECT_EQ(sheet.GetFloat(8), 4.f);
    EXPECT_EQ(sheet.GetFloat(11), 5.f);
    EXPECT_FALSE(sheet.Has(3));
    EXPECT_FALSE(sheet.Has(9));

    sheet.Clear();
    EXPECT_TRUE(sheet.Empty());
    sheet.SetInt(12, 3);
    EXPECT_EQ(sheet.Count(), 1);
    EXPECT_EQ(sheet.GetFloat(12), 3.f);
    // A copy made from a sheet is independent of it.
    PropertySheet copy(sheet);
    sheet.SetInt(12, 4);
    EXPECT_EQ(copy.GetFloat(12), 3.f);
}

}  // namespace
}  // namespace Engine::Gfx
