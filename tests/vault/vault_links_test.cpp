// Commands that reach into the vault, given paths through symbolic links that
// lead out of it and paths into the vault's own folder: refused before
// anything changes, in the vault or outside it. A link named as the item is
// changed itself, never what it leads to. Refused moves leave nothing behind.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../serial/tmpfs_mount.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Every entry under `folder`, links not followed: a folder as "/", a link as
// "-> target", a file as its content.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // A sorted map makes two snapshots comparable whatever order the file system lists its entries
  // in. Paths are relative to the folder, and the vault's snapshot takes in the content of its
  // index database too.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(entry.path(), folder).string();
    // Links have to be tested first, because is_directory() follows them and would report a link
    // to a folder as "/". The iterator does not descend into linked folders by default, so outside
    // content stays out of the vault's snapshot.
    if (entry.is_symlink()) {
      entries[rel] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[rel] = "/";
    } else {
      entries[rel] = read_file(entry.path());
    }
  }
  return entries;
}

struct Refusal {
  std::string command;
  nlohmann::json args;
  std::string text;
};

// Each test starts with a vault that holds one session, "Work/s1", and a "link" to a separate
// folder outside it. That folder has files worth losing in "sub" and a complete metadata.json in
// "run", so a command that went through the link would find something to change.
class VaultLinksTest : public VaultTest {
 protected:
  void SetUp() override {
    open_vault();
    write_file(outside_.path() / "sub" / "precious", "p");
    write_file(outside_.path() / "sub" / "notes.md", "outside notes");
    write_file(outside_.path() / "run" / "metadata.json", kSessionMetadata);
    fs::create_directories(outside_.path() / "sub" / "inner");
    fs::create_directory_symlink(outside_.path(), root_ / "link");
    fs::create_directories(root_ / "Work" / "s1");
    write_file(root_ / "Work" / "s1" / "metadata.json", kSessionMetadata);
  }

  // Each call fails with its text, and neither the vault nor the outside folder changes.
  void expect_refused_changing_nothing(const std::vector<Refusal>& refusals) {
    // One pair of snapshots spans the whole list, so the calls also must not disturb each other. A
    // difference shows only after the last call; to find the call that caused it, shorten the
    // list.
    const auto vault_before = snapshot(root_);
    const auto outside_before = snapshot(outside_.path());
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.command + " " + r.args.dump());
      EXPECT_EQ(fails(r.command, r.args), r.text);
    }
    EXPECT_EQ(snapshot(root_), vault_before);
    EXPECT_EQ(snapshot(outside_.path()), outside_before);
  }

  TempDir outside_;
};

// The refusals put the path behind these texts as the caller gave it, "link/./sub/" included, so
// the expected text can be built by joining the two.
const std::string kOutside = "Path leads outside the vault: ";
const std::string kReserved = "Path is reserved for the vault's index: ";
const std::string kLink = "Path is a symbolic link: ";

// The arguments of open_port for a port that does not exist, recording into `rel`: the
// folder is checked before the port is opened.
nlohmann::json open_port_into(const std::string& rel) {
  return {{"portName", "/dev/none"}, {"baudRate", 9600}, {"dataBits", 8},
          {"parity", "none"},        {"stopBits", 1},    {"flowControl", "none"},
          {"relFolderPath", rel}};
}

TEST_F(VaultLinksTest, EveryCommandRefusesAPathThroughALinkOutOfTheVault) {
  const nlohmann::json comments = nlohmann::json::array();
  // Both ends of a command are covered: the item, the parent it goes to, and the path made of
  // parent and name. The last part need not exist: "link/new" is refused because of where "link"
  // leads. create_folder with the name "link" is refused too, although an existing folder of that
  // name would normally be a success.
  expect_refused_changing_nothing({
      {"delete_item", {{"relPath", "link/sub"}}, kOutside + "link/sub"},
      {"delete_item", {{"relPath", "link/sub/precious"}}, kOutside + "link/sub/precious"},
      {"delete_item", {{"relPath", "link/./sub/"}}, kOutside + "link/./sub/"},
      {"rename_item", {{"relPath", "link/sub"}, {"newName", "x"}}, kOutside + "link/sub"},
      {"rename_item", {{"relPath", "link/run"}, {"newName", "x"}}, kOutside + "link/run"},
      {"move_item", {{"relPath", "link/sub"}, {"newParent", ""}}, kOutside + "link/sub"},
      {"move_item", {{"relPath", "Work/s1"}, {"newParent", "link"}}, kOutside + "link"},
      {"move_item", {{"relPath", "Work/s1"}, {"newParent", "link/new"}}, kOutside + "link/new"},
      {"create_folder", {{"parentPath", "link"}, {"name", "x"}}, kOutside + "link"},
      {"create_folder", {{"parentPath", "link/new"}, {"name", "x"}}, kOutside + "link/new"},
      {"create_folder", {{"parentPath", ""}, {"name", "link"}}, kOutside + "link"},
      {"write_notes", {{"relFolderPath", "link/sub"}, {"content", "x"}}, kOutside + "link/sub"},
      {"write_notes", {{"relFolderPath", "link/a/b"}, {"content", "x"}}, kOutside + "link/a/b"},
      {"write_comments",
       {{"relFolderPath", "link/sub"}, {"comments", comments}},
       kOutside + "link/sub"},
      {"read_notes", {{"relFolderPath", "link/sub"}}, kOutside + "link/sub"},
      {"read_comments", {{"relFolderPath", "link/sub"}}, kOutside + "link/sub"},
      {"read_log", {{"relFolderPath", "link/sub"}}, kOutside + "link/sub"},
      {"open_in_finder", {{"relPath", "link/sub"}}, kOutside + "link/sub"},
      {"create_session_folder",
       {{"portName", "/dev/null"}, {"baudRate", 9600}, {"parentRelPath", "link"}},
       kOutside + "link"},
      {"start_logging",
       {{"portName", "/dev/none"}, {"relFolderPath", "link/sub"}},
       kOutside + "link/sub"},
      {"open_port", open_port_into("link/sub"), kOutside + "link/sub"},
      {"open_port", open_port_into("link/new"), kOutside + "link/new"},
  });
}

TEST_F(VaultLinksTest, LinksThatLeadNowhereYetAreResolvedToWhereTheyWouldLead) {
  fs::create_symlink(outside_.path() / "later", root_ / "dangling");
  // A relative target is resolved from the folder that holds the link, here the root, so this link
  // leads to "Work/later" in the vault. The one above has an absolute target outside. Neither
  // target exists yet.
  fs::create_symlink("Work/later", root_ / "inside later");
  expect_refused_changing_nothing({
      {"write_notes", {{"relFolderPath", "dangling/x"}, {"content", "x"}}, kOutside + "dangling/x"},
      {"create_folder", {{"parentPath", "dangling"}, {"name", "x"}}, kOutside + "dangling"},
      {"move_item", {{"relPath", "Work/s1"}, {"newParent", "dangling"}}, kOutside + "dangling"},
  });
  // One that stays inside the vault is followed like any other link: a write
  // makes no folder where it leads, and goes there once the folder is there.
  EXPECT_EQ(fails("write_notes", {{"relFolderPath", "inside later"}, {"content", "here"}}),
            "No recording at inside later");
  EXPECT_FALSE(fs::exists(root_ / "Work" / "later"));
  fs::create_directories(root_ / "Work" / "later");
  ok("write_notes", {{"relFolderPath", "inside later"}, {"content", "here"}});
  EXPECT_EQ(read_file(root_ / "Work" / "later" / "notes.md"), "here");
  // The write went through the link into the real folder; the link itself was not replaced by a
  // folder.
  EXPECT_TRUE(fs::is_symlink(root_ / "inside later"));
}

TEST_F(VaultLinksTest, TheAutoLogCommandsRefuseAnAutoLogFolderLeadingOut) {
  // Whatever stands under this name has to go first, since a link cannot be created over an
  // existing entry.
  fs::remove_all(root_ / "Auto Log");
  fs::create_directory_symlink(outside_.path(), root_ / "Auto Log");
  // create_autolog_folder and scan_autolog_orphans are given no path, so their refusals name the
  // folder "Auto Log" itself. The others name the recording they were asked for.
  expect_refused_changing_nothing({
      {"create_autolog_folder",
       {{"portName", "/dev/ttyUSB0"}, {"baudRate", 9600}},
       kOutside + "Auto Log"},
      {"discard_autolog", {{"relPath", "Auto Log/run"}}, kOutside + "Auto Log/run"},
      {"recover_autolog_orphan",
       {{"relPath", "Auto Log/run"}, {"newName", "x"}},
       kOutside + "Auto Log/run"},
      {"save_autolog",
       {{"portName", "/dev/none"}, {"oldRelPath", "Auto Log/run"}, {"newName", "x"}},
       kOutside + "Auto Log/run"},
      {"scan_autolog_orphans", nlohmann::json::object(), kOutside + "Auto Log"},
      {"open_port", open_port_into("Auto Log/run"), kOutside + "Auto Log/run"},
  });
}

TEST_F(VaultLinksTest, ALogThatIsALinkIsNeverRecordedThrough) {
  fs::create_directories(root_ / "S");
  fs::create_directories(root_ / "Dangling");
  fs::create_directories(root_ / "Inside");
  // The three links cover a file outside, a file outside that does not exist yet, and a file
  // inside the vault. All three are refused: what counts for recording is that the log is a link,
  // not where it leads. Through the second one, opening the log for writing could create a file
  // outside.
  fs::create_symlink(outside_.path() / "sub" / "precious", root_ / "S" / "log.jsonl");
  fs::create_symlink(outside_.path() / "later.jsonl", root_ / "Dangling" / "log.jsonl");
  fs::create_symlink("../Work/s1/metadata.json", root_ / "Inside" / "log.jsonl");
  std::vector<Refusal> refusals;
  for (const std::string folder : {"S", "Dangling/", "Inside"}) {
    // The message joins folder and file name with a single separator, so "Dangling/" is shown as
    // "Dangling/log.jsonl".
    const std::string shown = kLink + (folder == "Dangling/" ? "Dangling" : folder) + "/log.jsonl";
    refusals.push_back(
        {"start_logging", {{"portName", "/dev/none"}, {"relFolderPath", folder}}, shown});
    refusals.push_back({"open_port", open_port_into(folder), shown});
  }
  expect_refused_changing_nothing(refusals);
}

TEST_F(VaultLinksTest, ARecordingWithALinkAmongItsFilesIsNotSaved) {
  for (const char* run : {"Auto Log/run", "Auto Log/run 2"}) {
    write_file(root_ / run / "metadata.json", kSessionMetadata);
    write_file(root_ / run / "log.jsonl", "");
  }
  fs::create_symlink(outside_.path() / "sub" / "notes.md", root_ / "Auto Log/run/notes.md");
  // This target stays in the vault: from "Auto Log/run 2" two steps up is the root, then
  // "Work/s1/metadata.json". Saving is refused all the same, as with the link that leads out.
  fs::create_symlink("../../Work/s1/metadata.json", root_ / "Auto Log/run 2/comments.json");
  expect_refused_changing_nothing({
      {"save_autolog",
       {{"portName", "/dev/none"}, {"oldRelPath", "Auto Log/run"}, {"newName", "x"}},
       kLink + "Auto Log/run/notes.md"},
      {"save_autolog",
       {{"portName", "/dev/none"}, {"oldRelPath", "Auto Log/run 2/"}, {"newName", "x"}},
       kLink + "Auto Log/run 2/comments.json"},
  });
}

TEST_F(VaultLinksTest, ALinkNamedAsTheItemIsChangedItselfNeverWhatItLeadsTo) {
  // The calls below are meant to succeed and change the vault, so only the outside folder is
  // compared.
  const auto outside_before = snapshot(outside_.path());
  // The link leads to a folder with a metadata.json, so it looks like a session. A rename that
  // treated it as one would write "renamed" into the outside file, and the last comparison would
  // find that.
  fs::create_directory_symlink(outside_.path() / "run", root_ / "run link");
  write_file(root_ / "S" / "comments.json", "[]");
  fs::create_symlink(outside_.path() / "sub" / "notes.md", root_ / "S" / "notes.md");

  ok("rename_item", {{"relPath", "run link"}, {"newName", "renamed"}});
  EXPECT_EQ(fs::read_symlink(root_ / "renamed"), outside_.path() / "run");
  ok("move_item", {{"relPath", "renamed"}, {"newParent", "Work"}});
  EXPECT_EQ(fs::read_symlink(root_ / "Work" / "renamed"), outside_.path() / "run");
  // The trailing separator matters: given to a system call, "Work/renamed/" means the folder
  // behind the link. The link itself has to go instead.
  ok("delete_item", {{"relPath", "Work/renamed/"}});
  // symlink_status looks at the link without following it, so this would also notice a link that
  // was left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "Work" / "renamed")));
  // A notes file that is a link is replaced by the written file.
  ok("write_notes", {{"relFolderPath", "S"}, {"content", "vault notes"}});
  EXPECT_FALSE(fs::is_symlink(root_ / "S" / "notes.md"));
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), "vault notes");
  ok("delete_item", {{"relPath", "link"}});

  EXPECT_EQ(snapshot(outside_.path()), outside_before);  // the metadata name too
}

TEST_F(VaultLinksTest, AFileThatIsALinkIsReadOnlyWhereItLeadsInsideTheVault) {
  const std::string line = R"({"data":"x","dir":"rx","hex":"78","ts":1})";
  write_file(outside_.path() / "sub" / "log.jsonl", line + "\n");
  write_file(outside_.path() / "sub" / "comments.json", "[]");
  // Folder "S" gets one link per file name, each to an existing file outside. Under "Index" each
  // name is a folder holding a link of that same name to the index database, which gives paths
  // such as "Index/log.jsonl/log.jsonl".
  for (const char* name : {"log.jsonl", "notes.md", "comments.json"}) {
    fs::create_directories(root_ / "S");
    fs::create_symlink(outside_.path() / "sub" / name, root_ / "S" / name);
    fs::create_directories(root_ / "Index" / name);
    fs::create_symlink(root_ / ".lumadorix" / "index.sqlite", root_ / "Index" / name / name);
  }
  // The folders themselves are ordinary ones in the vault, so checking the folder alone would let
  // these reads through. The refusal names the file inside it, with one separator even for "S/".
  expect_refused_changing_nothing({
      {"read_log", {{"relFolderPath", "S"}}, kOutside + "S/log.jsonl"},
      {"read_notes", {{"relFolderPath", "S/"}}, kOutside + "S/notes.md"},
      {"read_comments", {{"relFolderPath", "S"}}, kOutside + "S/comments.json"},
      {"read_log", {{"relFolderPath", "Index/log.jsonl"}}, kReserved + "Index/log.jsonl/log.jsonl"},
  });
  // A link that stays inside the vault is read where it leads.
  write_file(root_ / "Work" / "s1" / "log.jsonl", line + "\n");
  fs::create_directories(root_ / "T");
  // Seen from "T" this leads to the log of "Work/s1", which holds one line, so one entry comes
  // back. Reading is thus looser than recording, which refuses a link even to a file in the vault.
  fs::create_symlink("../Work/s1/log.jsonl", root_ / "T" / "log.jsonl");
  EXPECT_EQ(ok("read_log", {{"relFolderPath", "T"}}).size(), 1u);
}

TEST_F(VaultLinksTest, LinksThatStayInsideTheVaultAreFollowed) {
  fs::create_directory_symlink(root_ / "Work", root_ / "alias");
  ok("write_notes", {{"relFolderPath", "alias/s1"}, {"content", "through alias"}});
  // Read by its real path, the file proves that the write arrived in "Work/s1" and not in a new
  // folder called "alias".
  EXPECT_EQ(read_file(root_ / "Work" / "s1" / "notes.md"), "through alias");
  ok("create_folder", {{"parentPath", "alias"}, {"name", "made"}});
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(root_ / "Work" / "made")));
  ok("move_item", {{"relPath", "alias/made"}, {"newParent", "Archive"}});
  EXPECT_TRUE(fs::is_directory(root_ / "Archive" / "made"));
}

TEST_F(VaultLinksTest, TheVaultsOwnFolderIsNoTargetOfAnyCommand) {
  // This link stays inside the vault, so the rule about leaving it does not apply; the reserved
  // folder has to be recognised by where a path leads, not only by its spelling.
  fs::create_directory_symlink(root_ / ".lumadorix", root_ / "index link");
  const nlohmann::json comments = nlohmann::json::array();
  // The folder is refused as item, as parent and as the result of a new name. Names are compared
  // after cleaning: " .lumadorix " is trimmed and then refused as ".lumadorix". Reading and
  // opening are refused as well as writing, and the refusal repeats the given path, as in
  // "./.lumadorix/".
  expect_refused_changing_nothing({
      {"delete_item", {{"relPath", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"delete_item", {{"relPath", "./.lumadorix/"}}, kReserved + "./.lumadorix/"},
      {"delete_item",
       {{"relPath", ".lumadorix/index.sqlite"}},
       kReserved + ".lumadorix/index.sqlite"},
      {"delete_item",
       {{"relPath", "index link/index.sqlite"}},
       kReserved + "index link/index.sqlite"},
      {"rename_item", {{"relPath", ".lumadorix"}, {"newName", "x"}}, kReserved + ".lumadorix"},
      {"rename_item", {{"relPath", "Work"}, {"newName", " .lumadorix "}}, kReserved + ".lumadorix"},
      {"move_item", {{"relPath", ".lumadorix"}, {"newParent", "Work"}}, kReserved + ".lumadorix"},
      {"move_item", {{"relPath", "Work"}, {"newParent", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"move_item",
       {{"relPath", "Work"}, {"newParent", ".lumadorix/new"}},
       kReserved + ".lumadorix/new"},
      {"move_item", {{"relPath", "Work"}, {"newParent", "index link"}}, kReserved + "index link"},
      {"create_folder", {{"parentPath", ".lumadorix"}, {"name", "x"}}, kReserved + ".lumadorix"},
      {"create_folder", {{"parentPath", ""}, {"name", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"write_notes",
       {{"relFolderPath", ".lumadorix"}, {"content", "x"}},
       kReserved + ".lumadorix"},
      {"write_notes",
       {{"relFolderPath", "index link"}, {"content", "x"}},
       kReserved + "index link"},
      {"write_comments",
       {{"relFolderPath", ".lumadorix"}, {"comments", comments}},
       kReserved + ".lumadorix"},
      {"read_notes", {{"relFolderPath", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"read_comments", {{"relFolderPath", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"read_log", {{"relFolderPath", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"open_in_finder", {{"relPath", ".lumadorix"}}, kReserved + ".lumadorix"},
      {"create_session_folder",
       {{"portName", "/dev/null"}, {"baudRate", 9600}, {"parentRelPath", ".lumadorix"}},
       kReserved + ".lumadorix"},
      {"start_logging",
       {{"portName", "/dev/none"}, {"relFolderPath", ".lumadorix"}},
       kReserved + ".lumadorix"},
      {"open_port", open_port_into("index link"), kReserved + "index link"},
  });
  // The index still takes new sessions.
  const std::string made =
      ok("create_session_folder",
         {{"portName", "/dev/null"}, {"baudRate", 9600}, {"parentRelPath", ""}});
  // The size is asserted first because the next line reads the first row. Its path has to equal
  // the one the command returned.
  ASSERT_EQ(session_rows().size(), 1u);
  EXPECT_EQ(session_rows()[0].first, made);
  // Only the vault's own folder is reserved: a folder of that name deeper down, or
  // one that differs in letter case, is a folder like any other.
  ok("create_folder", {{"parentPath", "Work"}, {"name", ".lumadorix"}});
  ok("rename_item", {{"relPath", "Work/.lumadorix"}, {"newName", "plain"}});
  ok("create_folder", {{"parentPath", ""}, {"name", ".Lumadorix"}});
  ok("delete_item", {{"relPath", ".Lumadorix"}});
}

TEST_F(VaultLinksTest, RefusedMovesLeaveNoFolderBehind) {
  fs::create_directories(root_ / "A" / "inside");
  write_file(root_ / "file", "f");
  fs::create_directory_symlink(root_ / "A", root_ / "alias of A");
  // A move into the item itself is recognised by where the new parent leads: "alias of A/new" is
  // inside "A" although the text does not say so. For "No such", the item is checked before the
  // new parent is made, or "New/deeper" would be left in the vault. The target "file/new" fails
  // because a file stands where a folder is needed.
  expect_refused_changing_nothing({
      {"move_item", {{"relPath", "A"}, {"newParent", "A/new/deeper"}}, "Invalid argument"},
      {"move_item", {{"relPath", "A"}, {"newParent", "A"}}, "Invalid argument"},
      {"move_item", {{"relPath", "A/"}, {"newParent", "alias of A/new"}}, "Invalid argument"},
      {"move_item",
       {{"relPath", "No such"}, {"newParent", "New/deeper"}},
       "Path does not exist: No such"},
      {"move_item", {{"relPath", "link/sub"}, {"newParent", "New/deeper"}}, kOutside + "link/sub"},
      {"move_item",
       {{"relPath", ".lumadorix"}, {"newParent", "New/deeper"}},
       kReserved + ".lumadorix"},
      {"move_item", {{"relPath", "A"}, {"newParent", "file/new"}}, "Not a directory"},
      {"move_item", {{"relPath", "/A"}, {"newParent", "New/deeper"}}, "Invalid path"},
  });
  // A link to A is no folder of A's: it may move into A.
  ok("move_item", {{"relPath", "alias of A"}, {"newParent", "A/new"}});
  // The link was moved as an entry of its own. Its absolute target still leads to "A", the folder
  // that now holds it.
  EXPECT_TRUE(fs::is_symlink(root_ / "A" / "new" / "alias of A"));
}

TEST_F(VaultLinksTest, AMoveThatTheSystemRefusesRemovesTheFoldersItCreated) {
  fs::create_directories(root_ / "A");
  // A rename cannot cross from one file system to another, so a tmpfs mounted inside the vault
  // makes the system refuse a move that passed the checks on its paths.
  serial::testing::TmpfsMount other_disk(root_ / "Mounted", "size=1m");
  if (!other_disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs privileges";
  EXPECT_EQ(fails("move_item", {{"relPath", "A"}, {"newParent", "Mounted/new/deeper"}}),
            "Invalid cross-device link");
  // Both "new" and "deeper" were created for the move and are removed again. "Mounted" was there
  // before and stays.
  EXPECT_TRUE(fs::is_empty(root_ / "Mounted"));
  EXPECT_TRUE(fs::is_directory(root_ / "A"));
}

}  // namespace
}  // namespace vellox::vault::testing
