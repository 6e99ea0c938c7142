// get_vault_tree: nodes, their JSON form, the order, sessions as leaves, and
// links shown but never walked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Ordered JSON keeps the keys in the order written here. The four arguments are all that varies
// between sessions; a case that needs broken metadata damages this text or replaces it. `started`
// is 64 bits wide because millisecond stamps such as 1700000000000 do not fit in 32.
std::string metadata(const std::string& id, const std::string& name, const std::string& port,
                     int64_t started) {
  nlohmann::ordered_json j = {{"id", id},
                              {"name", name},
                              {"portName", port},
                              {"deviceId", nullptr},
                              {"baudRate", 9600},
                              {"dataBits", 8},
                              {"parity", "none"},
                              {"stopBits", 1},
                              {"startedAt", started},
                              {"endedAt", nullptr},
                              {"lineCount", 0},
                              {"byteCount", 0}};
  return j.dump(2);
}

class VaultTreeTest : public VaultTest {
 protected:
  // Opening the vault creates "Auto Log", so that folder is tree[0] in the tests below, and a
  // single test folder named "S", "T", "U" or "W" sorts after it as tree[1].
  void SetUp() override { open_vault(); }
  // The names of the nodes of a tree level, in order.
  static std::vector<std::string> names(const nlohmann::json& level) {
    std::vector<std::string> out;
    for (const auto& node : level) out.push_back(node["name"]);
    return out;
  }
};

TEST_F(VaultTreeTest, AFreshVaultHoldsOnlyTheAutoLogFolder) {
  auto answer = call("get_vault_tree");
  ASSERT_TRUE(answer);
  // Comparing the raw text, not parsed JSON, also pins the key order and the explicit nulls a
  // folder carries for the session fields.
  EXPECT_EQ(*answer, R"([{"id":"Auto Log","name":"Auto Log","nodeType":"folder","children":[],)"
                     R"("sessionId":null,"portName":null,"startedAt":null}])");
}

TEST_F(VaultTreeTest, SessionsAreLeavesWithTheirMetadata) {
  write_file(root_ / "Work" / "s1" / "metadata.json",
             metadata("s_1", "Motor: run", "/dev/ttyUSB0", 1700000000000));
  write_file(root_ / "Work" / "s1" / "log.jsonl", "{}\n");
  // A folder inside a session must not surface: the expected text gives "Work/s1" an empty
  // `children`. The id comes from the path, while name, sessionId, portName and startedAt come
  // from metadata.json.
  fs::create_directories(root_ / "Work" / "s1" / "inner folder");
  write_file(root_ / "Work" / "notes.txt", "a file is never a node");
  auto answer = call("get_vault_tree");
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, R"([{"id":"Auto Log","name":"Auto Log","nodeType":"folder","children":[],)"
                     R"("sessionId":null,"portName":null,"startedAt":null},)"
                     R"({"id":"Work","name":"Work","nodeType":"folder","children":[)"
                     R"({"id":"Work/s1","name":"Motor: run","nodeType":"session","children":[],)"
                     R"("sessionId":"s_1","portName":"/dev/ttyUSB0","startedAt":1700000000000}],)"
                     R"("sessionId":null,"portName":null,"startedAt":null}])");
}

// The presence of an entry called metadata.json makes a folder a session, even if its content
// cannot be used. Such a node takes its folder's name and leaves the three metadata fields null.
TEST_F(VaultTreeTest, UnreadableMetadataGivesANodeNamedAfterItsFolder) {
  struct Case {
    std::string folder;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"lacks lineCount",
       R"({"id":"x","name":"n","portName":"p","deviceId":null,"baudRate":1,)"
       R"("dataBits":8,"parity":"none","stopBits":1,"startedAt":1,"byteCount":0})"},
      {"not json", "{"},
      {"trailing text", metadata("x", "n", "p", 1) + " x"},
      {"not utf8", "\xff\xfe"},
      {"empty", ""},
  };
  for (const auto& c : cases) write_file(root_ / "S" / c.folder / "metadata.json", c.content);
  // Here metadata.json is itself a directory, so there is no file to read; this is the extra node
  // in `cases.size() + 1`.
  fs::create_directories(root_ / "S" / "folder as metadata" / "metadata.json");
  const auto tree = ok("get_vault_tree");
  const auto& s = tree[1]["children"];
  // Stops on a wrong count, since the loop below would pass without checking anything if the list
  // were empty.
  ASSERT_EQ(s.size(), cases.size() + 1);
  for (const auto& node : s) {
    SCOPED_TRACE(node.dump());
    EXPECT_EQ(node["nodeType"], "session");
    EXPECT_EQ(node["id"], "S/" + node["name"].get<std::string>());
    EXPECT_TRUE(node["sessionId"].is_null());
    EXPECT_TRUE(node["portName"].is_null());
    EXPECT_TRUE(node["startedAt"].is_null());
    EXPECT_TRUE(node["children"].empty());
  }
}

// Folders and sessions form two groups, each sorted by unsigned bytes. So "Zed" (0x5A) precedes
// "a" (0x61), "item 10" precedes "item 9" because '1' is below '9', and "é" (first byte 0xC3) ends
// the folders. "0 first" still follows them all because it is a session.
TEST_F(VaultTreeTest, FoldersComeFirstThenNamesByTheirBytes) {
  for (const char* folder : {"b", "B", "Bb", "a", "item 9", "item 10", "é", "Zed"}) {
    fs::create_directories(root_ / "T" / folder);
  }
  write_file(root_ / "T" / "0 session" / "metadata.json", metadata("s", "0 first", "p", 1));
  // The folder is "A session" but the expected entry is "AAA": sessions sort by the name in their
  // metadata.
  write_file(root_ / "T" / "A session" / "metadata.json", metadata("s", "AAA", "p", 1));
  const auto tree = ok("get_vault_tree");
  EXPECT_EQ(names(tree[1]["children"]),
            (std::vector<std::string>{"B", "Bb", "Zed", "a", "b", "item 10", "item 9", "é",
                                      "0 first", "AAA"}));
}

TEST_F(VaultTreeTest, SessionsOfEqualNamesKeepTheListingOrder) {
  std::vector<std::string> listed;
  for (const char* folder : {"one", "two", "three", "four"}) {
    write_file(root_ / "U" / folder / "metadata.json", metadata("s", "unnamed", "p", 1));
  }
  // The iterator's order is unspecified, so it is recorded, not assumed. Nothing may change in "U"
  // between this loop and the command, or the two listings could differ. With four equal names, a
  // sort that is not stable could break the match.
  for (const auto& entry : fs::directory_iterator(root_ / "U")) {
    listed.push_back("U/" + entry.path().filename().string());
  }
  const auto tree = ok("get_vault_tree");
  std::vector<std::string> ids;
  for (const auto& node : tree[1]["children"]) ids.push_back(node["id"]);
  EXPECT_EQ(ids, listed);
}

TEST_F(VaultTreeTest, TheVaultsOwnFolderIsHiddenAtEveryDepthButOnlyByExactName) {
  fs::create_directories(root_ / "W" / ".lumadorix" / "x");
  // Differs from the hidden name in case alone, and the next folder merely ends with it; both must
  // stay visible.
  fs::create_directories(root_ / "W" / ".Lumadorix");
  fs::create_directories(root_ / "W" / "my.lumadorix");
  const auto tree = ok("get_vault_tree");
  EXPECT_EQ(names(tree), (std::vector<std::string>{"Auto Log", "W"}));
  EXPECT_EQ(names(tree[1]["children"]), (std::vector<std::string>{".Lumadorix", "my.lumadorix"}));
}

TEST_F(VaultTreeTest, LinksToFoldersAreShownAsEmptyFoldersAndNeverWalked) {
  TempDir outside;
  fs::create_directories(outside.path() / "shared" / "deep");
  write_file(outside.path() / "run" / "metadata.json",
             metadata("s_out", "outside run", "/dev/ttyUSB0", 1));
  fs::create_directory_symlink(outside.path() / "shared", root_ / "linked");
  // The target holds valid metadata.json, yet the link must appear as a plain folder named after
  // itself: deciding its type must not look through the link.
  fs::create_directory_symlink(outside.path() / "run", root_ / "linked run");
  fs::create_directories(root_ / "L" / "M");
  // This link and the next form cycles, so a walk that followed them would not end on its own.
  fs::create_directory_symlink(root_ / "L", root_ / "L" / "M" / "back to L");
  fs::create_directory_symlink(root_, root_ / "L" / "back to root");
  // A relative target resolves from the link's own folder, which makes this one circular. It, the
  // dangling link and the link to a file are all absent from the names expected under "L".
  fs::create_directory_symlink("self", root_ / "L" / "self");         // a link to itself
  fs::create_directory_symlink("missing", root_ / "L" / "dangling");  // points nowhere
  write_file(outside.path() / "file", "f");
  fs::create_symlink(outside.path() / "file", root_ / "L" / "file link");  // not a folder
  const auto tree = ok("get_vault_tree");
  ASSERT_EQ(names(tree), (std::vector<std::string>{"Auto Log", "L", "linked", "linked run"}));
  for (const auto& link : {tree[2], tree[3]}) {
    SCOPED_TRACE(link.dump());
    EXPECT_EQ(link["nodeType"], "folder");
    EXPECT_TRUE(link["children"].empty());
    EXPECT_TRUE(link["sessionId"].is_null());
  }
  EXPECT_EQ(tree[3]["id"], "linked run");
  ASSERT_EQ(names(tree[1]["children"]), (std::vector<std::string>{"M", "back to root"}));
  EXPECT_TRUE(tree[1]["children"][1]["children"].empty());
  const auto& m = tree[1]["children"][0];
  ASSERT_EQ(names(m["children"]), (std::vector<std::string>{"back to L"}));
  EXPECT_TRUE(m["children"][0]["children"].empty());
}

// A missing root is answered with an empty array, not an error, and "Auto Log" is not made again.
TEST_F(VaultTreeTest, AVanishedRootGivesAnEmptyTree) {
  fs::remove_all(root_);
  EXPECT_EQ(ok("get_vault_tree"), nlohmann::json::array());
}

}  // namespace
}  // namespace vellox::vault::testing
