// One recording place per session, told to every window: each command that
// changes where a session records announces it, and a save, notes or comments
// that name a folder the recording has left are answered with the place it
// went to or refused, never making a folder beside the recording.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_fixture.hpp"
#include "serial/port_session.hpp"
#include "support/eventually.hpp"

namespace vellox::vault::testing {
namespace {

using vellox::testing::eventually;

// Follows a recording as its folder changes, through logging commands, saves and a lost port, and
// checks that later commands agree on where it is. The tests record from a pseudo-terminal, use a
// port name that is never opened, or place an entry in the list of disconnected ports. They then
// compare the announced events with the folders and files on disk. Refused commands are checked
// for side effects too: no new folder and, where events are examined, no announcement.
nlohmann::json comment(const std::string& id, const std::string& text) {
  return {{"id", id},     {"line", 0},      {"linePreview", "line"},
          {"text", text}, {"createdAt", 1}, {"updatedAt", 1}};
}

class RecordingPlacesTest : public RecordingTest {
 protected:
  // The payloads of every "recording-changed" so far, parsed.
  std::vector<nlohmann::json> announced() {
    std::vector<nlohmann::json> out;
    for (const auto& payload : app_.payloads("recording-changed")) {
      out.push_back(nlohmann::json::parse(payload));
    }
    return out;
  }
  // Every folder of the vault that holds a log.jsonl, vault-relative.
  std::vector<std::string> folders_with_a_log() {
    // Walks the whole vault, so a log split over two folders shows as two entries wherever the
    // second one lies. Paths are made relative to match the form the commands use.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.path().filename() == "log.jsonl") {
        found.push_back(entry.path().parent_path().lexically_relative(root_).string());
      }
    }
    return found;
  }
  // Reads the file itself instead of asking read_comments, so the result does not depend on a
  // command redirecting the path. It throws if the file is missing or is not valid JSON.
  std::vector<std::string> comment_texts(const std::string& rel) {
    std::vector<std::string> texts;
    for (const auto& c : nlohmann::json::parse(read_file(root_ / rel / "comments.json"))) {
      texts.push_back(c["text"].get<std::string>());
    }
    return texts;
  }
};

TEST_F(RecordingPlacesTest, EveryChangeOfWhereASessionRecordsIsAnnounced) {
  PtyPair pty;
  const std::string port = pty.path();
  const std::string first = new_recording(port);
  const std::string second = new_recording(port);
  // Builds only the arguments of start_logging; the command runs later, from the step table or the
  // refusal check.
  const auto start = [&](const std::string& rel) {
    return nlohmann::json{{"portName", port}, {"relFolderPath", rel}};
  };
  const nlohmann::json just_port = {{"portName", port}};
  const nlohmann::json save = {{"portName", port}, {"oldRelPath", second}, {"newName", "kept"}};
  auto open_args = open_port_args(port);
  open_args["relFolderPath"] = first;

  struct Step {
    const char* command;
    nlohmann::json args;
    nlohmann::json place;  // the relFolderPath announced after the step
  };
  // The order matters, since each step starts from the state the previous one left. save_autolog
  // names the second folder because start_logging has switched to it, and reset_port must keep
  // recording there. A null place means that the port is open without recording, or closed.
  const std::vector<Step> steps = {
      {"open_port", open_args, first},          {"stop_logging", just_port, nullptr},
      {"start_logging", start(second), second}, {"reset_port", just_port, second},
      {"save_autolog", save, "Inbox/kept"},     {"close_port", just_port, nullptr},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].command);
    ok(steps[i].command, steps[i].args);
    const auto heard = announced();
    // Exactly one event per step: after the third step, where i is 2, three have been heard. A
    // missing or doubled announcement fails at the step that caused it.
    ASSERT_EQ(heard.size(), i + 1);
    EXPECT_EQ(heard.back(), (nlohmann::json{{"port", port}, {"relFolderPath", steps[i].place}}));
  }
  // A refused command changes nothing and announces nothing.
  (void)fails("start_logging", start(first));
  // close_port was the last step, so start_logging has no open port to work on and the count stays
  // at six.
  EXPECT_EQ(announced().size(), steps.size());
  // The save moved the folder: windows showing it read-only follow it too.
  const auto moved = app_.payloads("vault-item-moved");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(moved[0]),
            (nlohmann::json{{"from", second}, {"to", "Inbox/kept"}}));
}

// Page 1 records a port; page 2 saves the recording; page 1, not told yet,
// writes a comment and notes for the old folder and then saves it itself.
TEST_F(RecordingPlacesTest, WritesAndASaveNamingTheFolderARecordingLeftNeverSplitIt) {
  PtyPair pty;
  const std::string port = pty.path();
  const std::string auto_log = new_recording(port);
  open_recording(port, auto_log);
  pty.write("before the save\r\n");
  // Received bytes reach the log some time after the write, so the test waits for them. Without
  // the wait the save could come first, and nothing would show that earlier data moves along with
  // the folder.
  ASSERT_TRUE(eventually([&] { return !read_file(root_ / auto_log / "log.jsonl").empty(); }));

  const std::string saved = "Inbox/saved by page two";
  ASSERT_EQ(ok("save_autolog",
               {{"portName", port}, {"oldRelPath", auto_log}, {"newName", "saved by page two"}}),
            saved);
  ok("edit_comments", {{"relFolderPath", saved},
                       {"put", nlohmann::json::array({comment("c_two", "page two")})},
                       {"remove", nlohmann::json::array()},
                       {"seen", nlohmann::json::array()}});

  // The stale page's edit lands where the recording went, and the answer says where.
  const auto edited =
      ok("edit_comments", {{"relFolderPath", auto_log},
                           {"put", nlohmann::json::array({comment("c_one", "page one")})},
                           {"remove", nlohmann::json::array()},
                           {"seen", nlohmann::json::array()}});
  // The request named the old folder but the answer names the new one, which is how a page that
  // missed the move learns of it.
  EXPECT_EQ(edited["relFolderPath"], saved);
  // Page two's comment was not in the request and is still there, ahead of the new one: the edit
  // was merged into the stored list.
  EXPECT_EQ(comment_texts(saved), (std::vector<std::string>{"page two", "page one"}));
  // A whole list read from the old folder would drop page two's comment: refused.
  EXPECT_EQ(fails("write_comments", {{"relFolderPath", auto_log},
                                     {"comments", nlohmann::json::array({comment("c", "x")})}}),
            "This recording has moved to Inbox/saved by page two");
  // Unlike write_comments, a notes write for the old folder is carried over to the new place, and
  // read_notes follows the same way, so the old page reads back what it typed.
  ok("write_notes", {{"relFolderPath", auto_log}, {"content", "typed on page one"}});
  EXPECT_EQ(read_file(root_ / saved / "notes.md"), "typed on page one");
  EXPECT_EQ(ok("read_notes", {{"relFolderPath", auto_log}}), "typed on page one");

  // Drops the events of the opening and the first save, so that the check below sees only what the
  // refused save might announce.
  app_.clear();
  EXPECT_EQ(fails("save_autolog",
                  {{"portName", port}, {"oldRelPath", auto_log}, {"newName", "saved by page one"}}),
            "This recording has moved to Inbox/saved by page two");
  EXPECT_TRUE(announced().empty());
  EXPECT_FALSE(fs::exists(root_ / "Inbox" / "saved by page one"));
  EXPECT_FALSE(fs::exists(root_ / auto_log));

  // The port stayed open through the save, so new bytes must continue in the moved log. The
  // received bytes are joined before comparing, because how they are cut into entries is not
  // fixed.
  pty.write("after the save\r\n");
  ASSERT_TRUE(eventually([&] {
    return received_bytes(ok("read_log", {{"relFolderPath", saved}})) ==
           "before the save\r\nafter the save\r\n";
  }));
  // A single folder with a log proves that neither the late writes nor the second save began
  // another recording beside it.
  EXPECT_EQ(folders_with_a_log(), std::vector<std::string>{saved});
  EXPECT_TRUE(fs::exists(root_ / saved / "metadata.json"));
}

TEST_F(RecordingPlacesTest, ASaveOfAFolderThePortNoLongerRecordsIntoIsRefused) {
  PtyPair pty;
  const std::string port = pty.path();
  const std::string auto_log = new_recording(port);
  const std::string other = new_recording(port);
  open_recording(port, auto_log);
  // The recording leaves its folder by a switch and not by a save, so auto_log still exists on
  // disk. The save must therefore be refused because of where the port records now, and not
  // because the folder is missing.
  ok("start_logging", {{"portName", port}, {"relFolderPath", other}});
  EXPECT_EQ(fails("save_autolog", {{"portName", port}, {"oldRelPath", auto_log}, {"newName", "n"}}),
            "This recording has moved to " + other);
  EXPECT_FALSE(fs::exists(root_ / "Inbox" / "n"));
  // The folder that was left keeps its metadata, so the refused save has not moved it either.
  EXPECT_TRUE(fs::exists(root_ / auto_log / "metadata.json"));
}

TEST_F(RecordingPlacesTest, WithNoPortRecordingASaveNeedsARecordingWhereItPoints) {
  // This port is never opened, so no live session can say where the recording is.
  const std::string moved = new_recording("COM3");
  ok("save_autolog", {{"portName", "COM3"}, {"oldRelPath", moved}, {"newName", "first"}});
  // Gives the stray folder a comments file but no recording, so the folder exists and still cannot
  // be saved.
  write_file(root_ / "Auto Log" / "stray" / "comments.json", "[]");

  struct Case {
    std::string old_rel;
    std::string refusal;
  };
  // Three reasons for one failed save: a folder whose move is remembered is answered with its new
  // place, a folder without a recording is named as such, and a folder that never existed gives
  // the system's error.
  const std::vector<Case> cases = {
      {moved, "This recording has moved to Inbox/first"},
      {"Auto Log/stray", "No recording at Auto Log/stray"},
      {"Auto Log/gone", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_rel);
    EXPECT_EQ(fails("save_autolog",
                    {{"portName", "COM3"}, {"oldRelPath", c.old_rel}, {"newName", "second"}}),
              c.refusal);
    EXPECT_FALSE(fs::exists(root_ / "Inbox" / "second"));
  }
  // Notes and comments for an Auto Log folder that holds no recording make nothing.
  EXPECT_EQ(fails("write_notes", {{"relFolderPath", "Auto Log/gone"}, {"content", "x"}}),
            "No recording at Auto Log/gone");
  EXPECT_EQ(fails("edit_comments", {{"relFolderPath", "Auto Log/gone"},
                                    {"put", nlohmann::json::array({comment("c", "x")})},
                                    {"remove", nlohmann::json::array()},
                                    {"seen", nlohmann::json::array()}}),
            "No recording at Auto Log/gone");
  EXPECT_FALSE(fs::exists(root_ / "Auto Log" / "gone"));
}

TEST_F(RecordingPlacesTest, ALostPortWaitingToComeBackResumesWhereItsRecordingWasSaved) {
  const std::string auto_log = new_recording("/dev/ttyUSB7");
  // Puts the session straight into the state it has after its device was lost while recording. The
  // slot holds the full path under the vault root, whereas the commands take and answer
  // vault-relative ones.
  serial::DisconnectedPort lost;
  lost.session_key = "/dev/ttyUSB7";
  lost.usb_id = serial::UsbDeviceId{1, 2, "S"};
  lost.recording = std::make_shared<serial::LogFolderSlot>();
  lost.recording->folder = root_ / auto_log;
  {
    // The list is shared and guarded by its mutex. The inner block releases the lock before
    // save_autolog runs, as that command has to reach this same entry.
    std::lock_guard lock(app_state_.disconnected_ports->mutex);
    app_state_.disconnected_ports->ports.push_back(std::move(lost));
  }
  EXPECT_EQ(ok("save_autolog",
               {{"portName", "/dev/ttyUSB7"}, {"oldRelPath", auto_log}, {"newName", "usb run"}}),
            "Inbox/usb run");
  {
    std::lock_guard lock(app_state_.disconnected_ports->mutex);
    // The waiting entry must point at the new folder, because a port that comes back would
    // otherwise go on recording into one that has been moved away.
    EXPECT_EQ(app_state_.disconnected_ports->ports.at(0).recording->folder,
              root_ / "Inbox" / "usb run");
  }
  EXPECT_EQ(announced().back(),
            (nlohmann::json{{"port", "/dev/ttyUSB7"}, {"relFolderPath", "Inbox/usb run"}}));
}

TEST_F(RecordingPlacesTest, CommentEditsOfTwoWindowsAreAppliedToTheListAsItIsNow) {
  const std::string rel = new_recording("COM3");
  const auto none = nlohmann::json::array();
  // seen is empty by default, which suits new comments; an edit of an existing one passes the copy
  // it started from.
  const auto edit = [&](const nlohmann::json& put, const nlohmann::json& remove,
                        const nlohmann::json& seen = nlohmann::json::array()) {
    return ok("edit_comments",
              {{"relFolderPath", rel}, {"put", put}, {"remove", remove}, {"seen", seen}});
  };
  // Both windows started from the same (empty) list.
  edit(nlohmann::json::array({comment("c_a", "window A")}), none);
  // Window B sends only its own comment and does not know of c_a, yet both are stored.
  edit(nlohmann::json::array({comment("c_b", "window B")}), none);
  EXPECT_EQ(comment_texts(rel), (std::vector<std::string>{"window A", "window B"}));
  // An edit replaces its comment in place; a removal takes only its own.
  edit(nlohmann::json::array({comment("c_a", "window A, edited")}), none,
       nlohmann::json::array({comment("c_a", "window A")}));
  // An unknown id in remove is ignored and does not fail the edit. The answer carries the
  // resulting list, so the caller needs no second read.
  const auto answer = edit(none, nlohmann::json::array({"c_b", "c_unknown"}));
  EXPECT_EQ(answer["relFolderPath"], rel);
  ASSERT_EQ(answer["comments"].size(), 1u);
  EXPECT_EQ(answer["comments"][0]["text"], "window A, edited");
  EXPECT_EQ(comment_texts(rel), std::vector<std::string>{"window A, edited"});

  const auto changed = app_.payloads("comments-changed");
  // Two additions, one replacement and one removal make four events; the write_comments call below
  // adds the fifth, even though it stores an empty list.
  ASSERT_EQ(changed.size(), 4u);
  EXPECT_EQ(nlohmann::json::parse(changed.back()), (nlohmann::json{{"relFolderPath", rel}}));
  ok("write_comments", {{"relFolderPath", rel}, {"comments", none}});
  EXPECT_EQ(app_.count("comments-changed"), 5u);
  // A file that cannot be read is not replaced by an edit.
  write_file(root_ / rel / "comments.json", "{");
  (void)fails("edit_comments",
              {{"relFolderPath", rel}, {"put", none}, {"remove", none}, {"seen", none}});
  // The edit had nothing to put or remove and was refused all the same. The broken text stays as
  // it was, unlike an unreadable macros.json, which a save replaces after keeping a copy.
  EXPECT_EQ(read_file(root_ / rel / "comments.json"), "{");
}

}  // namespace
}  // namespace vellox::vault::testing
