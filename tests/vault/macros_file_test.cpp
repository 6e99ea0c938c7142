// list_macros, save_macro, delete_macro, reorder_macros on a real macros.json,
// and what happens to a file that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

nlohmann::json macro(const std::string& id, const std::string& label = "L") {
  return {{"id", id}, {"label", label}, {"payload", "AT\\r\\n"}, {"mode", "text"}};
}

class MacrosFileTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  fs::path file() const { return root_ / ".lumadorix" / "macros.json"; }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& m : ok("list_macros")) out.push_back(m["id"]);
    return out;
  }
  // Matches by prefix, so the rest of the name is left open. The iterator throws when .lumadorix
  // is missing, so call this only while that folder exists.
  std::vector<fs::path> kept_aside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(root_ / ".lumadorix")) {
      if (e.path().filename().string().rfind("macros.unreadable-", 0) == 0) out.push_back(e.path());
    }
    return out;
  }
};

TEST_F(MacrosFileTest, SaveAppendsThenReplacesInPlace) {
  EXPECT_EQ(ok("list_macros"), nlohmann::json::array());
  ok("save_macro", {{"entry", macro("m_a")}});
  nlohmann::json full = macro("m_b");
  full["color"] = 3;
  full["runMode"] = "interval";
  full["intervalMs"] = 500;
  // This key is absent from the expected text, so unknown fields are dropped on save. An unset
  // color or group is written as null, while an unset runMode or intervalMs is left out.
  full["unknownKey"] = true;
  ok("save_macro", {{"entry", full}});
  ok("save_macro", {{"entry", macro("m_a", "renamed")}});
  EXPECT_EQ(read_file(file()), R"([
  {
    "id": "m_a",
    "label": "renamed",
    "payload": "AT\\r\\n",
    "mode": "text",
    "color": null,
    "group": null
  },
  {
    "id": "m_b",
    "label": "L",
    "payload": "AT\\r\\n",
    "mode": "text",
    "color": 3,
    "group": null,
    "runMode": "interval",
    "intervalMs": 500
  }
])");
  // The raw answer is compared because parsed nlohmann objects sort their keys and would hide a
  // change of field order.
  auto answer = call("list_macros");
  ASSERT_TRUE(answer);
  EXPECT_EQ(
      *answer,
      R"([{"id":"m_a","label":"renamed","payload":"AT\\r\\n","mode":"text","color":null,"group":null},)"
      R"({"id":"m_b","label":"L","payload":"AT\\r\\n","mode":"text","color":3,"group":null,)"
      R"("runMode":"interval","intervalMs":500}])");
}

TEST_F(MacrosFileTest, RepeatedIdsDeleteAndReorder) {
  // Written directly because save_macro replaces an entry whose id exists and so cannot create the
  // second "a".
  write_file(
      file(),
      nlohmann::json::array({macro("a", "1"), macro("b"), macro("a", "2"), macro("c")}).dump());
  ok("save_macro", {{"entry", macro("a", "new")}});
  auto list = ok("list_macros");
  EXPECT_EQ(list[0]["label"], "new");
  EXPECT_EQ(list[2]["label"], "2");  // only the first is replaced
  // A delete takes every entry with the id: a, b, a, c becomes b, c.
  ok("delete_macro", {{"id", "a"}});
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c"}));
  ok("delete_macro", {{"id", "unknown"}});
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c"}));

  struct Case {
    std::vector<std::string> order, result;
  };
  // The list is rebuilt from the order given: a repeated id is written twice, an unknown one is
  // skipped, and a stored macro that is not named is dropped.
  for (const Case& c : {Case{{"c", "b"}, {"c", "b"}}, Case{{"b", "b"}, {"b", "b"}},
                        Case{{"x", "b"}, {"b"}}, Case{{}, {}}}) {
    write_file(file(), nlohmann::json::array({macro("b"), macro("c")}).dump());
    ok("reorder_macros", {{"ids", c.order}});
    EXPECT_EQ(ids(), c.result);
  }
  EXPECT_EQ(read_file(file()), "[]");
}

TEST_F(MacrosFileTest, AnUnreadableFileIsKeptBesideBeforeAWrite) {
  struct Case {
    std::string name, content;
  };
  const std::vector<Case> cases = {{"object", R"({"id":"x"})"},
                                   {"bad json", "[{"},
                                   {"missing field", R"([{"id":"x"}])"},
                                   {"trailing text", "[] x"},
                                   {"not utf8", "[\"\xff\"]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's copy, so the count of one below belongs to this case alone.
    for (const auto& p : kept_aside()) fs::remove(p);
    write_file(file(), c.content);
    EXPECT_EQ(ok("list_macros"), nlohmann::json::array());
    EXPECT_EQ(read_file(file()), c.content);  // reading never changes it
    ok("save_macro", {{"entry", macro("m_new")}});
    EXPECT_EQ(ids(), (std::vector<std::string>{"m_new"}));
    const auto aside = kept_aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0]), c.content);
  }
  // A readable file is simply replaced.
  for (const auto& p : kept_aside()) fs::remove(p);
  ok("delete_macro", {{"id", "m_new"}});
  EXPECT_TRUE(kept_aside().empty());
}

TEST_F(MacrosFileTest, WriteFailuresAreReported) {
  // Listing needs no folder, but a save does not recreate it and passes on the system's error
  // text.
  fs::remove_all(root_ / ".lumadorix");
  EXPECT_EQ(ok("list_macros"), nlohmann::json::array());
  EXPECT_EQ(fails("save_macro", {{"entry", macro("m")}}), "No such file or directory");
}

}  // namespace
}  // namespace vellox::vault::testing
