// create_folder, rename_item, move_item, delete_item and open_in_finder on a
// real vault with its index database; sanitize_name.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vault/sanitize_name.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Every test here starts with an open vault, since the commands work on its folder and index
// database together. The two are filled separately: make_session writes only a metadata.json, and
// a test that needs an index row for the same path adds it with insert_row.
class VaultItemsTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  void make_session(const std::string& rel, std::string_view metadata = kSessionMetadata) {
    write_file(root_ / rel / "metadata.json", metadata);
  }
};

// Each slash, backslash and colon becomes one hyphen, and white space goes only at the two ends,
// so "in  side" keeps both blanks. The name ".." comes through unchanged: cleaning is no path
// check, and the commands have to refuse dot names in a later step.
TEST(SanitizeNameTest, ReplacesSeparatorsAndTrimsUnicodeWhiteSpace) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c : {
           Case{" Tests / 2024:05 ", "Tests - 2024-05"},
           Case{"a\\b", "a-b"},
           Case{"\t\n x \r", "x"},
           Case{"\u3000\u00a0wide\u2003", "wide"},  // ideographic, no-break and em spaces
           Case{"   ", ""},
           Case{"in  side", "in  side"},
           Case{"*?<>|\"", "*?<>|\""},
           Case{"é", "é"},
           Case{"..", ".."},
       }) {
    EXPECT_EQ(sanitize_name(c.in), c.out) << "for '" << c.in << "'";
  }
}

TEST_F(VaultItemsTest, CreateFolderCleansTheNameAndCreatesParents) {
  // The cleaned name holds no separator, so " Tests / 2024:05 " makes the single folder "Tests -
  // 2024-05" in the root, not a folder inside another. The command answers with JSON null.
  EXPECT_EQ(ok("create_folder", {{"parentPath", ""}, {"name", " Tests / 2024:05 "}}), nullptr);
  EXPECT_TRUE(fs::is_directory(root_ / "Tests - 2024-05"));
  // An existing name changes nothing and succeeds.
  write_file(root_ / "Tests - 2024-05" / "keep.txt", "k");
  ok("create_folder", {{"parentPath", ""}, {"name", "Tests - 2024-05"}});
  EXPECT_EQ(read_file(root_ / "Tests - 2024-05" / "keep.txt"), "k");
  // Only blanks: the parent itself, created when missing.
  ok("create_folder", {{"parentPath", "New/Parent"}, {"name", "   "}});
  EXPECT_TRUE(fs::is_directory(root_ / "New" / "Parent"));
  EXPECT_TRUE(fs::is_empty(root_ / "New" / "Parent"));
  ok("create_folder", {{"parentPath", "A\\B"}, {"name", "c"}});  // "\" is accepted in paths
  // The length of 4 keeps the NUL and the "y" behind it in the string. Built from the bare literal
  // it would end at "x*", a name that sanitize_name leaves as it is, and the refusal would not be
  // tested.
  EXPECT_EQ(fails("create_folder", {{"parentPath", ""}, {"name", std::string("x*\0y", 4)}}),
            "Invalid path");
}

TEST_F(VaultItemsTest, PathsOutsideTheVaultAreRefusedBeforeAnythingIsTouched) {
  make_session("Work/s1");
  const std::string nul_root("x/..\0y", 6);  // a C call would stop at the NUL and see "x/.."
  struct Case {
    std::string command;
    nlohmann::json args;
  };
  // Both separators count, so "\\Work" is as absolute as "/". A ".." part is refused even where
  // the path would end up inside the vault again, as in "Work/../Work". The root, spelled "", "."
  // or "./.", is refused as the item to rename, move or delete, while an empty parentPath or
  // newParent elsewhere in these tests is valid and means the root.
  const std::vector<Case> cases = {
      {"create_folder", {{"parentPath", "/tmp"}, {"name", "x"}}},
      {"create_folder", {{"parentPath", "../outside"}, {"name", "x"}}},
      {"create_folder", {{"parentPath", "Work"}, {"name", ".."}}},
      {"create_folder", {{"parentPath", "Work"}, {"name", "."}}},
      {"create_folder", {{"parentPath", "C:\\x"}, {"name", "x"}}},
      {"rename_item", {{"relPath", ""}, {"newName", "x"}}},
      {"rename_item", {{"relPath", "./."}, {"newName", "x"}}},
      {"rename_item", {{"relPath", "Work/s1"}, {"newName", ".."}}},
      {"rename_item", {{"relPath", "Work/../Work"}, {"newName", "x"}}},
      {"rename_item", {{"relPath", nul_root}, {"newName", "x"}}},
      {"move_item", {{"relPath", ""}, {"newParent", "Work"}}},
      {"move_item", {{"relPath", "Work"}, {"newParent", "/tmp"}}},
      {"move_item", {{"relPath", "Work\\..\\Work"}, {"newParent", "x"}}},
      {"move_item", {{"relPath", nul_root}, {"newParent", "x"}}},
      {"delete_item", {{"relPath", ""}}},
      {"delete_item", {{"relPath", "."}}},
      {"delete_item", {{"relPath", ".."}}},
      {"delete_item", {{"relPath", "/"}}},
      {"delete_item", {{"relPath", "\\Work"}}},
      {"delete_item", {{"relPath", nul_root}}},
      {"delete_item", {{"relPath", std::string("Work\0", 5)}}},
      {"open_in_finder", {{"relPath", "../.."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    EXPECT_EQ(fails(c.command, c.args), "Invalid path");
  }
  // These checks run after the whole table, so one case that deleted, renamed or moved something
  // in spite of its error text would still show here. The index file is included because deleting
  // the root would take it along.
  EXPECT_TRUE(fs::exists(root_ / "Work" / "s1" / "metadata.json"));
  EXPECT_TRUE(fs::exists(root_ / ".lumadorix" / "index.sqlite"));
  EXPECT_FALSE(fs::exists(tmp_.path() / "outside"));
}

TEST_F(VaultItemsTest, MissingItemsNameThePathAsGiven) {
  for (const std::string command : {"rename_item", "move_item", "delete_item"}) {
    // One argument object serves all three commands: each is also handed keys that belong to the
    // others. The blank in the path shows that the message repeats the given text without quoting
    // or escaping it.
    nlohmann::json args = {{"relPath", "No/such thing"}, {"newName", "x"}, {"newParent", ""}};
    EXPECT_EQ(fails(command, args), "Path does not exist: No/such thing") << command;
  }
}

// One new name ends up in two forms. The folder and the path in the index row use the cleaned
// "Motor- run 1", while the metadata and the name in the row keep "Motor: run 1" as typed, because
// a colon is only a problem in a path.
TEST_F(VaultItemsTest, RenameOfASessionSetsItsMetadataNameAndIndexRow) {
  make_session("Work/s1");
  insert_row("Work/s1", "unnamed");
  ok("rename_item", {{"relPath", "Work/s1"}, {"newName", "Motor: run 1"}});
  EXPECT_FALSE(fs::exists(root_ / "Work" / "s1"));
  const auto meta = read_file(root_ / "Work" / "Motor- run 1" / "metadata.json");
  // Rewritten with sorted keys, indented by two, no final line end.
  EXPECT_EQ(meta, R"({
  "baudRate": 115200,
  "byteCount": 0,
  "dataBits": 8,
  "deviceId": null,
  "endedAt": null,
  "id": "s_0a1b2c3d",
  "lineCount": 0,
  "name": "Motor: run 1",
  "parity": "none",
  "portName": "/dev/ttyUSB0",
  "startedAt": 1700000000000,
  "stopBits": 1
})");
  EXPECT_EQ(session_rows(), (Rows{{"Work/Motor- run 1", "Motor: run 1"}}));
}

// The folder is renamed in all five cases; only the treatment of metadata.json differs. An object
// gets or replaces its "name" and is written out again, and null becomes an object with just that
// key. Arrays, strings and text that does not parse stay byte for byte as they were, and the
// rename still succeeds.
TEST_F(VaultItemsTest, RenameRewritesOnlyObjectsAndNullInMetadata) {
  struct Case {
    std::string_view before, after;
  };
  for (const Case& c :
       {Case{"[1,2]", "[1,2]"}, Case{"null", "{\n  \"name\": \"N\"\n}"},
        Case{"{\"z\":1,\"a\":{}}", "{\n  \"a\": {},\n  \"name\": \"N\",\n  \"z\": 1\n}"},
        Case{"not json", "not json"}, Case{"\"text\"", "\"text\""}}) {
    SCOPED_TRACE(std::string(c.before));
    make_session("s", c.before);
    ok("rename_item", {{"relPath", "s"}, {"newName", "N"}});
    EXPECT_EQ(read_file(root_ / "N" / "metadata.json"), c.after);
    // Each round renames "s" to "N" again, so the result has to go first. Otherwise the second
    // round would fail with "File exists".
    fs::remove_all(root_ / "N");
  }
}

TEST_F(VaultItemsTest, RenameAndMoveNeverReplaceAnExistingEntry) {
  // An empty folder would be replaced silently by a plain rename.
  fs::create_directories(root_ / "a" / "inner");
  fs::create_directories(root_ / "b");
  // The move keeps the item's last name, so moving "a" into "dest" aims at "dest/a". That folder
  // is empty, which is the case a plain rename would overwrite without an error.
  fs::create_directories(root_ / "dest" / "a");
  write_file(root_ / "f", "file");
  EXPECT_EQ(fails("rename_item", {{"relPath", "a"}, {"newName", "b"}}), "File exists");
  EXPECT_EQ(fails("rename_item", {{"relPath", "a"}, {"newName", "f"}}), "File exists");
  EXPECT_EQ(fails("move_item", {{"relPath", "a"}, {"newParent", "dest"}}), "File exists");
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "inner"));
  EXPECT_TRUE(fs::is_directory(root_ / "b"));
  EXPECT_EQ(read_file(root_ / "f"), "file");
  // Renaming to its own name is no change and no failure.
  ok("rename_item", {{"relPath", "a"}, {"newName", " a "}});
  // The parent of "a" is already the root, so source and target are the same path. This has to be
  // recognised before the check for an existing target, or "a" would be in its own way.
  ok("move_item", {{"relPath", "a"}, {"newParent", ""}});
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "inner"));
}

TEST_F(VaultItemsTest, MoveCreatesTheNewParentAndUpdatesTheExactRow) {
  make_session("Work/s1");
  make_session("Work/s2");
  insert_row("Work/s1", "one");
  // Here a row carries the path of a plain folder, to show that a row follows a move by its exact
  // path and not by whether the item is a session.
  insert_row("Work", "folder row");
  ok("move_item", {{"relPath", "Work/s1"}, {"newParent", "Archive/2024"}});
  EXPECT_TRUE(fs::exists(root_ / "Archive" / "2024" / "s1" / "metadata.json"));
  EXPECT_EQ(read_file(root_ / "Archive" / "2024" / "s1" / "metadata.json"), kSessionMetadata);
  ok("move_item", {{"relPath", "Work"}, {"newParent", "Archive"}});
  // The first move took "Work/s1" to "Archive/2024/s1", so moving "Work" afterwards touches only
  // the row "Work". The session s2 travels along inside the folder but had no row, and the move
  // adds none.
  EXPECT_EQ(session_rows(), (Rows{{"Archive/2024/s1", "one"}, {"Archive/Work", "folder row"}}));
  // Into itself: refused before the new parent is created.
  EXPECT_EQ(fails("move_item", {{"relPath", "Archive"}, {"newParent", "Archive/2024/deeper"}}),
            "Invalid argument");
  EXPECT_FALSE(fs::exists(root_ / "Archive" / "2024" / "deeper"));
  // A folder named with a trailing separator moves under its own name.
  ok("move_item", {{"relPath", "Archive/Work/"}, {"newParent", ""}});
  // Session s2 has been moved twice without being named itself: from "Work/s2" to
  // "Archive/Work/s2" and back again. With the trailing separator taken literally the last name
  // would be empty, and the folder could not arrive as "Work".
  EXPECT_TRUE(fs::exists(root_ / "Work" / "s2" / "metadata.json"));
}

// Every window showing an item follows it: each rename or move that changed a
// path says where the item went, as the vault tree names it; one that changed
// nothing or was refused says nothing.
TEST_F(VaultItemsTest, RenamesAndMovesTellEveryWindowWhereTheItemWent) {
  make_session("Inbox/reopen-1");
  fs::create_directories(root_ / "Work");
  struct Step {
    const char* command;
    nlohmann::json args;
    nlohmann::json told;  // the payload, or null for none
  };
  // The steps build on each other, so their order matters: each starts from the path the one
  // before left behind. The payload carries cleaned paths, "run: 2" becoming "run- 2", and drops
  // the trailing separator of "Work/". The last two steps name the place where the item already is
  // and expect no event.
  const std::vector<Step> steps = {
      {"rename_item",
       {{"relPath", "Inbox/reopen-1"}, {"newName", "run: 2"}},
       {{"from", "Inbox/reopen-1"}, {"to", "Inbox/run- 2"}}},
      {"move_item",
       {{"relPath", "Inbox/run- 2"}, {"newParent", "Work"}},
       {{"from", "Inbox/run- 2"}, {"to", "Work/run- 2"}}},
      {"move_item",
       {{"relPath", "Work/"}, {"newParent", "Archive"}},
       {{"from", "Work"}, {"to", "Archive/Work"}}},
      {"rename_item", {{"relPath", "Archive"}, {"newName", " Archive "}}, nullptr},
      {"move_item", {{"relPath", "Archive/Work"}, {"newParent", "Archive"}}, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args.dump());
    // Events recorded by earlier steps are dropped here, so the count below belongs to this step
    // alone.
    app_.clear();
    ok(step.command, step.args);
    const auto told = app_.payloads("vault-item-moved");
    if (step.told.is_null()) {
      EXPECT_TRUE(told.empty());
    } else {
      // The assertion stops the test before told[0] is read, which would be out of range if no
      // event had been sent.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(nlohmann::json::parse(told[0]), step.told);
    }
  }
  app_.clear();
  // This folder makes the rename below collide with an existing entry; the move after it fails
  // because its item is missing. Neither may send an event.
  fs::create_directories(root_ / "Taken");
  (void)fails("rename_item", {{"relPath", "Archive"}, {"newName", "Taken"}});
  (void)fails("move_item", {{"relPath", "Gone"}, {"newParent", "Taken"}});
  EXPECT_EQ(app_.count("vault-item-moved"), 0u);
}

TEST_F(VaultItemsTest, RenameOfAFolderKeepsTheRowsOfSessionsInside) {
  make_session("Work/s1");
  insert_row("Work/s1", "one");
  ok("rename_item", {{"relPath", "Work"}, {"newName", "Job"}});
  EXPECT_TRUE(fs::exists(root_ / "Job" / "s1" / "metadata.json"));
  // Only a row whose path equals the renamed item's is rewritten. The session now lies in "Job/s1"
  // on disk, yet its row still says "Work/s1"; paths below a renamed folder are not adjusted.
  EXPECT_EQ(session_rows(), (Rows{{"Work/s1", "one"}}));
}

TEST_F(VaultItemsTest, DeleteRemovesFoldersFilesAndOnlyTheExactRow) {
  make_session("Work/s1");
  make_session("Work/s2");
  insert_row("Work/s1", "one");
  insert_row("Work", "folder");
  ok("delete_item", {{"relPath", "Work"}});
  EXPECT_FALSE(fs::exists(root_ / "Work"));
  // As with a rename, the row is matched by its exact path: the one for "Work" is gone, and the
  // one for "Work/s1" stays although its folder was deleted with the parent.
  EXPECT_EQ(session_rows(), (Rows{{"Work/s1", "one"}}));

  write_file(root_ / "loose.txt", "x");
  ok("delete_item", {{"relPath", "loose.txt"}});
  EXPECT_FALSE(fs::exists(root_ / "loose.txt"));

  // A link to a folder outside the vault goes; the folder it names stays whole.
  TempDir outside;
  write_file(outside.path() / "precious", "p");
  fs::create_directory_symlink(outside.path(), root_ / "link");
  ok("delete_item", {{"relPath", "link"}});
  // fs::exists follows links, and the outside folder is still there, so a false answer can only
  // mean that the link itself is gone.
  EXPECT_FALSE(fs::exists(root_ / "link"));
  EXPECT_EQ(read_file(outside.path() / "precious"), "p");
  EXPECT_TRUE(fs::exists(root_ / ".lumadorix" / "index.sqlite"));
}

TEST_F(VaultItemsTest, FileSystemFailuresAreReportedWithTheSystemText) {
  fs::create_directories(root_ / "a");
  write_file(root_ / "file", "f");
  // Common Linux file systems limit one name to 255 bytes, so 300 get past the path checks and
  // fail only in the system call. The error text is then the system's own and names no path.
  const std::string too_long(300, 'n');
  EXPECT_EQ(fails("rename_item", {{"relPath", "a"}, {"newName", too_long}}), "File name too long");
  EXPECT_EQ(fails("create_folder", {{"parentPath", "file"}, {"name", "x"}}), "Not a directory");
  EXPECT_EQ(fails("move_item", {{"relPath", "a"}, {"newParent", "file"}}), "Not a directory");
  EXPECT_TRUE(fs::is_directory(root_ / "a"));
}

// A stand-in for the system's opener: records its arguments, one per line.
class OpenInFinderTest : public VaultItemsTest {
 protected:
  void SetUp() override {
    VaultItemsTest::SetUp();
    fs::create_directories(bin_.path());
    // The script writes its log next to itself, as "$0.log", which is the file opened() reads.
    // Since each argument gets its own line, a call that passed two arguments or split one at
    // blanks would add extra lines.
    write_file(bin_.path() / "xdg-open",
               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.log\"; done\n");
    fs::permissions(bin_.path() / "xdg-open", fs::perms::owner_all);
    // The environment belongs to the whole process, so the old search path is kept for TearDown to
    // put back. The script's folder goes in front of it: the system's own opener is not started,
    // while the shell still finds its tools.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin_.path().string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  // The lines the stand-in logged, waiting up to a few seconds for `n` of them.
  std::vector<std::string> opened(std::size_t n) {
    std::vector<std::string> lines;
    // The opener runs as a separate process and may write after the command has answered, so the
    // log is read again every 10 ms, at most 500 times. Each round parses the whole file anew and
    // counts only lines that end in a line feed, so a half-written one is left for the next round.
    // After the last round the lines found so far are returned, and the caller's comparison fails.
    for (int i = 0; i < 500; ++i) {
      lines.clear();
      std::string all = read_file(bin_.path() / "xdg-open.log");
      for (std::size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1) {
        lines.push_back(all.substr(at, nl - at));
      }
      if (lines.size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

  TempDir bin_;
  std::string old_path_;
};

TEST_F(OpenInFinderTest, OpensFoldersAndTheParentFolderOfAFile) {
  make_session("Work/s1");
  write_file(root_ / "Work" / "s1" / "run.sh", "#!/bin/sh\ntouch ran\n");
  fs::permissions(root_ / "Work" / "s1" / "run.sh", fs::perms::owner_all);
  ok("open_in_finder", {{"relPath", "Work/s1"}});
  ok("open_in_finder", {{"relPath", "Work/s1/run.sh"}});
  ok("open_in_finder", {{"relPath", "Gone/away"}});  // not checked: answered with null
  ok("open_in_finder", {{"relPath", "name; rm -rf ~ $(touch x)"}});
  // Four calls give four lines. "Work/s1" opens itself and "Work/s1/run.sh" its parent, hence the
  // same path twice; "Gone/away" does not exist and opens "Gone". The name full of shell
  // characters has no separator, so its parent is the root, and nothing in it is run as a command.
  auto lines = opened(4);
  std::sort(lines.begin(), lines.end());  // the four programs run side by side
  EXPECT_EQ(lines,
            (std::vector<std::string>{root_.string(), (root_ / "Gone").string(),
                                      (root_ / "Work/s1").string(), (root_ / "Work/s1").string()}));
  EXPECT_FALSE(fs::exists(root_ / "Work" / "s1" / "ran"));
}

TEST_F(OpenInFinderTest, AProgramThatCannotStartIsReported) {
  ::setenv("PATH", bin_.path().string().c_str(), 1);
  // The search path now holds only this folder, so with the script removed no opener can be found,
  // not even one installed on the machine. TearDown restores the path.
  fs::remove(bin_.path() / "xdg-open");
  EXPECT_EQ(fails("open_in_finder", {{"relPath", ""}}),
            "cannot start xdg-open: No such file or directory");
}

}  // namespace
}  // namespace vellox::vault::testing
