// discard_autolog, scan_autolog_orphans and recover_autolog_orphan, and the
// checks that every Auto Log entry argument passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Each test runs the commands against a real vault on disk and checks both the answer and the
// files left behind. SetUp opens the vault, make_recording plants folders in "Auto Log", and ok or
// fails then runs a command by name. The tests cover refused arguments, scanning, discarding and
// recovering into "Inbox". This metadata is the default for planted recordings, and the recover
// test relies on its twelve members.
constexpr std::string_view kMeta = R"({
  "id": "al_00000000",
  "name": "COM3_2024-01-01_10-00",
  "portName": "COM3",
  "deviceId": null,
  "baudRate": 9600,
  "dataBits": 8,
  "parity": "none",
  "stopBits": 1,
  "startedAt": 1,
  "endedAt": null,
  "lineCount": 0,
  "byteCount": 0
})";

class AutologTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  // The name becomes the folder under "Auto Log"; `meta` is written as given, so a test can plant
  // metadata that is not an object. The recover test compares the log line byte for byte.
  void make_recording(const std::string& name, std::string_view meta = kMeta) {
    write_file(root_ / "Auto Log" / name / "metadata.json", meta);
    write_file(root_ / "Auto Log" / name / "log.jsonl", "{\"data\":\"x\"}\n");
  }
};

TEST_F(AutologTest, EntryArgumentsAreCheckedBeforeTheVault) {
  struct Case {
    std::string rel, discard, recover;
  };
  const std::string own_discard = "Can only discard Auto Log entries";
  const std::string own_recover = "Can only recover Auto Log entries";
  // Paths that do not name something below "Auto Log/" get the command's own message: another
  // case, a backslash, or "./." that leads back to the folder itself. Paths with that prefix but a
  // ".." get "Invalid path". The last row needs its explicit length, 10 characters + 1 NUL + 6 =
  // 17, or the string would end at the NUL.
  const std::vector<Case> cases = {
      {"Inbox/x", own_discard, own_recover},
      {"Auto Log", own_discard, own_recover},
      {"Auto Log/", own_discard, own_recover},
      {"Auto Log/./.", own_discard, own_recover},
      {"Auto Log\\x", own_discard, own_recover},
      {"auto log/x", own_discard, own_recover},
      {"../Auto Log/x", own_discard, own_recover},
      {"Auto Log/../Inbox", "Invalid path", "Invalid path"},
      {"Auto Log/..", "Invalid path", "Invalid path"},
      {std::string("Auto Log/x\0/../..", 17), "Invalid path", "Invalid path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    EXPECT_EQ(fails("discard_autolog", {{"relPath", c.rel}}), c.discard);
    EXPECT_EQ(fails("recover_autolog_orphan", {{"relPath", c.rel}, {"newName", "n"}}), c.recover);
  }
  // The new name is checked too: ".." is refused although the source path is well formed.
  EXPECT_EQ(fails("recover_autolog_orphan", {{"relPath", "Auto Log/x"}, {"newName", ".."}}),
            "Invalid path");
  // No refused call may have removed "Auto Log" or created "Inbox" on the way.
  EXPECT_TRUE(fs::is_directory(root_ / "Auto Log"));
  EXPECT_FALSE(fs::exists(root_ / "Inbox"));
}

TEST_F(AutologTest, ScanListsOnlyRecordingFoldersDirectlyInAutoLog) {
  make_recording("COM3_a");
  make_recording("COM4_b");
  // Three decoys: a folder without metadata.json, a plain file, and metadata.json one level too
  // deep.
  fs::create_directories(root_ / "Auto Log" / "no metadata");
  write_file(root_ / "Auto Log" / "file.txt", "x");
  write_file(root_ / "Auto Log" / "deep" / "deeper" / "metadata.json", kMeta);
  auto orphans = ok("scan_autolog_orphans");
  std::vector<std::string> found(orphans.begin(), orphans.end());
  // Sorted because the scan's order is not part of what is tested.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Auto Log/COM3_a", "Auto Log/COM4_b"}));
  // Without an "Auto Log" folder the scan answers an empty list, not an error.
  fs::remove_all(root_ / "Auto Log");
  EXPECT_EQ(ok("scan_autolog_orphans"), nlohmann::json::array());
}

TEST_F(AutologTest, DiscardRemovesTheRecordingAndIgnoresMissingOnes) {
  make_recording("COM3_a");
  ok("discard_autolog", {{"relPath", "Auto Log/COM3_a"}});
  EXPECT_FALSE(fs::exists(root_ / "Auto Log" / "COM3_a"));
  EXPECT_TRUE(fs::is_directory(root_ / "Auto Log"));
  EXPECT_EQ(ok("discard_autolog", {{"relPath", "Auto Log/gone"}}), nullptr);
  // A missing entry counts as discarded, but a plain file is refused and must survive.
  write_file(root_ / "Auto Log" / "file", "x");
  EXPECT_EQ(fails("discard_autolog", {{"relPath", "Auto Log/file"}}), "Not a directory");
  EXPECT_TRUE(fs::exists(root_ / "Auto Log" / "file"));
}

TEST_F(AutologTest, RecoverMovesIntoInboxUnderAFreeCleanName) {
  make_recording("COM3_a");
  make_recording("COM3_b");
  make_recording("COM3_c", "[1]");
  EXPECT_EQ(ok("recover_autolog_orphan", {{"relPath", "Auto Log/COM3_a"}, {"newName", "Run: 1"}}),
            "Inbox/Run- 1");
  // The trailing space is dropped, so this name meets the "Run- 1" made just before and gets the
  // suffix " 2".
  EXPECT_EQ(ok("recover_autolog_orphan", {{"relPath", "Auto Log/COM3_b"}, {"newName", "Run- 1 "}}),
            "Inbox/Run- 1 2");
  EXPECT_EQ(ok("recover_autolog_orphan", {{"relPath", "Auto Log/COM3_c"}, {"newName", "  "}}),
            "Inbox/ 2");  // an empty name meets "Inbox" itself first
  EXPECT_FALSE(fs::exists(root_ / "Auto Log" / "COM3_a"));
  EXPECT_EQ(read_file(root_ / "Inbox" / "Run- 1" / "log.jsonl"), "{\"data\":\"x\"}\n");
  const auto meta = nlohmann::json::parse(read_file(root_ / "Inbox" / "Run- 1" / "metadata.json"));
  // The metadata keeps the name as typed, colon included; only the folder name is cleaned. The
  // other members must survive the rewrite.
  EXPECT_EQ(meta["name"], "Run: 1");
  EXPECT_EQ(meta.size(), 12u);
  // Metadata that is not a JSON object cannot take a name, so it moves unchanged.
  EXPECT_EQ(read_file(root_ / "Inbox" / " 2" / "metadata.json"), "[1]");
  EXPECT_EQ(fails("recover_autolog_orphan", {{"relPath", "Auto Log/gone"}, {"newName", "n"}}),
            "Source not found");
  EXPECT_TRUE(session_rows().empty());
}

}  // namespace
}  // namespace vellox::vault::testing
