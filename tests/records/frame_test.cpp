/*
 * Pins that nlohmann::json writes object keys sorted, not as inserted.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

TEST(FrameTest, JsonLibraryWritesSortedKeys) {
  nlohmann::json j = {{"ts", 1}, {"data", "a"}};
  EXPECT_EQ(j.dump(), R"({"data":"a","ts":1})");
}
