// Recordings that a session writes right now: a port opened with its folder
// records from its first chunk, and no command (of this page, another page or
// another program on the same vault) lists, discards, deletes, renames or
// moves a folder that a live session records into, or one of its own files.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "recorder_process.hpp"
#include "recording_fixture.hpp"
#include "serial/port_session.hpp"
#include "serial/recording_lock.hpp"
#include "support/eventually.hpp"
#include "support/waiting_port.hpp"

namespace vellox::vault::testing {
namespace {

using vellox::testing::eventually;

// How a folder can be live: an open session records into it, or a lost USB
// port will go on recording into it when it comes back.
enum class Live { OpenSession, LostUsbPort };

class LiveRecordingsTest : public RecordingTest {
 protected:
  std::vector<std::string> orphans() {
    return ok("scan_autolog_orphans").get<std::vector<std::string>>();
  }
  // Makes `rel` live as `how` says; answers the port that records into it:
  // `pty` opened with it, or the lost USB port "COM7" waiting to come back.
  std::string make_live(Live how, const PtyPair& pty, const std::string& rel) {
    if (how == Live::OpenSession) {
      open_recording(pty.path(), rel);
      return pty.path();
    }
    std::lock_guard lock(app_state_.disconnected_ports->mutex);
    app_state_.disconnected_ports->ports.push_back(vellox::testing::waiting_port(
        "COM7", {115200, 8, "none", 1, "none"}, serial::UsbDeviceId{1, 2, "SN"}, root_ / rel, 1));
    return "COM7";
  }
};

std::string numbered_lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += fmt::format("line {:04d}\r\n", i);
  return out;
}

TEST_F(LiveRecordingsTest, APortOpenedWithItsFolderRecordsFromTheFirstChunk) {
  PtyPair pty;
  const std::string rel = new_recording(pty.path());
  // Waiting in the device before the open, and arriving right after it.
  const std::string before = numbered_lines(1, 200);
  const std::string after = numbered_lines(201, 400);
  pty.write(before);
  open_recording(pty.path(), rel);
  pty.write(after);

  std::string logged;
  ASSERT_TRUE(eventually([&] {
    logged = received_bytes(ok("read_log", {{"relFolderPath", rel}}));
    return logged.size() >= before.size() + after.size();
  })) << logged.size()
      << " of " << before.size() + after.size() << " bytes recorded";
  EXPECT_TRUE(logged == before + after) << "the recording differs from what the port received";

  const auto entries = ok("read_log", {{"relFolderPath", rel}});
  const auto meta = nlohmann::json::parse(read_file(root_ / rel / "metadata.json"));
  EXPECT_LE(meta["startedAt"].get<int64_t>(), entries.at(0)["ts"].get<int64_t>())
      << "the recording starts after its first chunk";
}

TEST_F(LiveRecordingsTest, AFolderThatBreaksTheRuleIsRefusedBeforeThePortOpens) {
  PtyPair pty;
  auto args = open_port_args(pty.path());
  args["relFolderPath"] = "../outside";
  EXPECT_EQ(fails("open_port", args), "Invalid path");
  args["relFolderPath"] = 7;
  EXPECT_EQ(fails("open_port", args),
            "invalid args `relFolderPath` for command `open_port`: invalid type: integer `7`, "
            "expected a string");
  EXPECT_EQ(ok("get_open_ports"), nlohmann::json::array());
  args["relFolderPath"] = nullptr;  // the same as leaving it out: no recording
  ok("open_port", args);
  opened_.push_back(pty.path());
  EXPECT_EQ(ok("get_open_ports"), nlohmann::json::array({pty.path()}));
}

// A command that must be refused with `text`.
struct Refusal {
  std::string command;
  nlohmann::json args;
  std::string text;
};

TEST_F(LiveRecordingsTest, NoCommandListsDiscardsDeletesRenamesOrMovesALiveRecording) {
  for (Live how : {Live::OpenSession, Live::LostUsbPort}) {
    SCOPED_TRACE(how == Live::OpenSession ? "open session" : "lost USB port");
    PtyPair pty;
    const std::string rel = new_recording(pty.path());
    const std::string port = make_live(how, pty, rel);
    const std::string other = new_recording("COM9");
    EXPECT_EQ(orphans(), std::vector<std::string>{other}) << "idle ones listed, the live one not";
    fs::create_directories(root_ / "Bench");

    const std::string rename = "Cannot rename a folder while it contains an active recording";
    const std::string move = "Cannot move a folder while it contains an active recording";
    const std::string del = "Cannot delete a folder while it contains an active recording";
    const std::vector<Refusal> refusals = {
        {"discard_autolog", {{"relPath", rel}}, "Cannot discard a recording that is still running"},
        {"discard_autolog",
         {{"relPath", rel + "/."}},
         "Cannot discard a recording that is still running"},
        {"rename_item", {{"relPath", rel}, {"newName", "n"}}, rename},
        {"rename_item", {{"relPath", "Auto Log"}, {"newName", "n"}}, rename},
        {"move_item", {{"relPath", rel}, {"newParent", "Bench"}}, move},
        {"move_item", {{"relPath", "Auto Log"}, {"newParent", "Bench"}}, move},
        {"recover_autolog_orphan", {{"relPath", rel}, {"newName", "n"}}, move},
        {"delete_item", {{"relPath", rel}}, del},
        {"delete_item", {{"relPath", "Auto Log"}}, del},
        // Saved as another port's recording, it would be moved from under its own.
        {"save_autolog", {{"portName", "COM9"}, {"oldRelPath", rel}, {"newName", "n"}}, move},
    };
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.command + " " + r.args.dump());
      EXPECT_EQ(fails(r.command, r.args), r.text);
      EXPECT_TRUE(fs::exists(root_ / rel / "metadata.json"));
    }
    EXPECT_FALSE(fs::exists(root_ / "Bench" / "Auto Log"));
    EXPECT_FALSE(fs::exists(root_ / "Inbox"));

    // A recording beside it stays free to change.
    ok("rename_item", {{"relPath", other}, {"newName", "renamed"}});
    ok("discard_autolog", {{"relPath", "Auto Log/renamed"}});

    // Once nothing records into it, it is an orphan like any other.
    ok("close_port", {{"portName", port}});
    EXPECT_EQ(orphans(), std::vector<std::string>{rel});
    ok("discard_autolog", {{"relPath", rel}});
    EXPECT_FALSE(fs::exists(root_ / rel));
    fs::remove_all(root_ / "Auto Log");
    fs::remove_all(root_ / "Bench");
  }
}

// A stopped recording that its session may resume is of this run: a page that
// starts meanwhile offers it as Resume, not as an orphan of an earlier run.
TEST_F(LiveRecordingsTest, ARecordingItsSessionMayResumeIsNoOrphanUntilTheSessionCloses) {
  PtyPair pty;
  const std::string rel = new_recording(pty.path());
  open_recording(pty.path(), rel);
  ok("stop_logging", {{"portName", pty.path()}});
  EXPECT_EQ(orphans(), std::vector<std::string>{});
  ok("close_port", {{"portName", pty.path()}});
  opened_.clear();
  EXPECT_EQ(orphans(), std::vector<std::string>{rel}) << "closed, nothing resumes it";
}

TEST_F(LiveRecordingsTest, APageThatStartsLaterReadsEverySessionWithItsRecording) {
  PtyPair recorded;
  PtyPair plain;
  const std::string rel = new_recording(recorded.path());
  open_recording(recorded.path(), rel);
  auto args = open_port_args(plain.path());
  args["baudRate"] = 9600;
  args["parity"] = "even";
  ok("open_port", args);
  opened_.push_back(plain.path());
  ok("start_logging", {{"portName", plain.path()}, {"relFolderPath", rel}});
  ok("stop_logging", {{"portName", plain.path()}});
  constexpr uint64_t kLate = std::numeric_limits<uint64_t>::max();
  {
    std::lock_guard lock(app_state_.disconnected_ports->mutex);
    // Lost after the two were opened, COM8 before COM7.
    app_state_.disconnected_ports->ports.push_back(vellox::testing::waiting_port(
        "COM7", {57600, 7, "odd", 2, "hardware"}, serial::UsbDeviceId{1, 2, "SN"},
        root_ / "Inbox/run", 1, {kLate, 1700000000000}));
    app_state_.disconnected_ports->ports.push_back(vellox::testing::waiting_port(
        "COM8", {57600, 8, "none", 1, "none"}, serial::UsbDeviceId{1, 3, "SN"},
        tmp_.path() / "elsewhere", 2, {kLate - 1, 1700000000001}));
  }
  auto sessions = ok("get_open_sessions");
  ASSERT_EQ(sessions.size(), 4u);
  // In the order they were opened; the two opened here at the time they were.
  EXPECT_LT(sessions[0]["openingId"].get<uint64_t>(), sessions[1]["openingId"].get<uint64_t>());
  for (int i : {0, 1}) {
    EXPECT_GT(sessions[i]["openedAt"].get<uint64_t>(), 0u);
    sessions[i].erase("openingId");
    sessions[i].erase("openedAt");
  }
  const auto session = [](const std::string& port, int baud, int bits, const char* parity, int stop,
                          const char* flow, nlohmann::json folder, nlohmann::json last,
                          const char* status) {
    return nlohmann::json{
        {"portName", port},        {"baudRate", baud},          {"dataBits", bits},
        {"parity", parity},        {"stopBits", stop},          {"flowControl", flow},
        {"relFolderPath", folder}, {"lastRelFolderPath", last}, {"status", status}};
  };
  const auto opening = [](nlohmann::json record, uint64_t id, uint64_t at) {
    record["openingId"] = id;
    record["openedAt"] = at;
    return record;
  };
  EXPECT_EQ(sessions[0],
            session(recorded.path(), 115200, 8, "none", 1, "none", rel, rel, "connected"));
  EXPECT_EQ(sessions[1],
            session(plain.path(), 9600, 8, "even", 1, "none", nullptr, rel, "connected"))
      << "stopped, it names the folder it recorded into last";
  EXPECT_EQ(sessions[2],
            opening(session("COM8", 57600, 8, "none", 1, "none", nullptr, nullptr, "waiting"),
                    kLate - 1, 1700000000001))
      << "a folder outside the vault is not named";
  EXPECT_EQ(sessions[3], opening(session("COM7", 57600, 7, "odd", 2, "hardware", "Inbox/run",
                                         "Inbox/run", "waiting"),
                                 kLate, 1700000000000));
}

// Other programs know a live folder by its recording lock, which follows the
// recording wherever this program moves it and goes the moment it stops.
TEST_F(LiveRecordingsTest, TheRecordingLockFollowsTheRecording) {
  using serial::recording_lock_held;
  PtyPair pty;
  const std::string port = pty.path();
  const std::string rel = new_recording(port);
  EXPECT_FALSE(recording_lock_held(root_ / rel)) << "made, not yet recorded into";
  open_recording(port, rel);
  EXPECT_TRUE(recording_lock_held(root_ / rel));

  const std::string saved =
      ok("save_autolog", {{"portName", port}, {"oldRelPath", rel}, {"newName", "run"}});
  EXPECT_TRUE(recording_lock_held(root_ / saved));

  fs::create_directories(root_ / "Bench");
  ok("start_logging", {{"portName", port}, {"relFolderPath", "Bench"}});
  EXPECT_TRUE(recording_lock_held(root_ / "Bench"));
  EXPECT_FALSE(recording_lock_held(root_ / saved));

  ok("reset_port", {{"portName", port}});
  EXPECT_TRUE(recording_lock_held(root_ / "Bench")) << "a reset goes on recording";

  ok("stop_logging", {{"portName", port}});
  EXPECT_FALSE(recording_lock_held(root_ / "Bench"));

  ok("start_logging", {{"portName", port}, {"relFolderPath", "Bench"}});
  ok("close_port", {{"portName", port}});
  EXPECT_FALSE(recording_lock_held(root_ / "Bench")) << "let go of as the port closes";
}

// A live recording's own files are its own: none is deleted, renamed or moved
// away, named through a link to its folder or not, and the refusal names the
// recording. Its other files, and a link to one of its files, stay the user's.
TEST_F(LiveRecordingsTest, NoCommandDeletesRenamesOrMovesTheFilesOfALiveRecording) {
  for (Live how : {Live::OpenSession, Live::LostUsbPort}) {
    SCOPED_TRACE(how == Live::OpenSession ? "open session" : "lost USB port");
    PtyPair pty;
    const std::string rel = new_recording(pty.path());
    const std::string port = make_live(how, pty, rel);
    if (how == Live::OpenSession) {
      pty.write(std::string("before\n"));
      ASSERT_TRUE(eventually([&] {
        return received_bytes(ok("read_log", {{"relFolderPath", rel}})) == "before\n";
      }));
    } else {
      write_file(root_ / rel / "log.jsonl",
                 "{\"data\":\"a\",\"dir\":\"rx\",\"hex\":\"61\",\"ts\":1}\n");
    }
    fs::create_directories(root_ / "Bench");
    fs::create_directory_symlink(root_ / rel, root_ / "alias");
    fs::create_symlink(root_ / rel / "log.jsonl", root_ / "Bench" / "log link");
    write_file(root_ / rel / "export.csv", "x");

    const std::string del = "Cannot delete a file of an active recording: " + rel;
    const std::string rename = "Cannot rename a file of an active recording: " + rel;
    const std::string move = "Cannot move a file of an active recording: " + rel;
    const std::vector<std::string> files = {"log.jsonl", "comments.json", "metadata.json",
                                            "notes.md"};
    std::vector<Refusal> refusals = {
        {"delete_item", {{"relPath", "alias/log.jsonl"}}, del},
        {"delete_item", {{"relPath", rel + "/./notes.md/."}}, del},
        {"move_item", {{"relPath", "alias/comments.json"}, {"newParent", "Bench"}}, move},
    };
    for (const auto& file : files) {
      const std::string item = rel + "/" + file;
      refusals.push_back({"delete_item", {{"relPath", item}}, del});
      refusals.push_back({"rename_item", {{"relPath", item}, {"newName", "n"}}, rename});
      refusals.push_back({"move_item", {{"relPath", item}, {"newParent", "Bench"}}, move});
      refusals.push_back({"recover_autolog_orphan", {{"relPath", item}, {"newName", "n"}}, move});
    }
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.command + " " + r.args.dump());
      EXPECT_EQ(fails(r.command, r.args), r.text);
    }
    for (const auto& file : files) EXPECT_TRUE(fs::is_regular_file(root_ / rel / file)) << file;
    EXPECT_FALSE(fs::exists(root_ / "Inbox"));

    ok("delete_item", {{"relPath", rel + "/export.csv"}});
    ok("delete_item", {{"relPath", "Bench/log link"}});
    EXPECT_TRUE(fs::is_regular_file(root_ / rel / "log.jsonl")) << "only the link went";
    if (how == Live::OpenSession) {
      pty.write(std::string("after\n"));
      EXPECT_TRUE(eventually([&] {
        return received_bytes(ok("read_log", {{"relFolderPath", rel}})) == "before\nafter\n";
      })) << "every line in the one log";
    }
    ok("close_port", {{"portName", port}});
    // Once nothing records into it, its files are the user's again.
    ok("delete_item", {{"relPath", rel + "/log.jsonl"}});
    for (const char* made : {"Auto Log", "Bench", "alias"}) fs::remove_all(root_ / made);
  }
}

// A link put in place of a live recording's folder after the recording
// started: the lines written after it never go where it leads.
TEST_F(LiveRecordingsTest, ALinkPutInPlaceOfALiveRecordingsFolderTakesNoLine) {
  TempDir outside;
  PtyPair pty;
  const std::string port = pty.path();
  const std::string rel = new_recording(port);
  open_recording(port, rel);
  ok("send_data", {{"portName", port}, {"data", "first\n"}});
  EXPECT_EQ(pty.read_text(6), "first\n");
  ASSERT_EQ(ok("read_log", {{"relFolderPath", rel}}).size(), 1u);

  fs::rename(root_ / rel, root_ / "Auto Log" / "moved away");
  fs::create_directory_symlink(outside.path(), root_ / rel);
  ok("send_data", {{"portName", port}, {"data", "second\n"}});
  EXPECT_EQ(pty.read_text(7), "second\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(outside.path() / "log.jsonl")));
  const auto errors = app_.payloads("recording-error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(errors[0])["error"], "Too many levels of symbolic links");
}

// A vault opened by a path through a link (a home folder that is one, say):
// its files are reached by their resolved paths, so recording, reading,
// writing and saving work as in any vault, and every answer names its places
// under the root.
TEST_F(LiveRecordingsTest, AVaultOpenedThroughALinkRecordsReadsAndSavesAsAnyOther) {
  TempDir elsewhere;
  const fs::path linked = elsewhere.path() / "vault link";
  fs::create_directory_symlink(root_, linked);
  ok("init_vault", {{"vaultPath", linked.string()}});
  PtyPair pty;
  const std::string port = pty.path();
  const std::string rel = new_recording(port);
  open_recording(port, rel);
  pty.write(std::string("first\n"));
  EXPECT_TRUE(eventually([&] {
    return received_bytes(ok("read_log", {{"relFolderPath", rel}})) == "first\n";
  }));
  EXPECT_EQ(ok("get_open_sessions").at(0)["relFolderPath"], rel);

  ok("write_notes", {{"relFolderPath", rel}, {"content", "notes"}});
  EXPECT_EQ(ok("read_notes", {{"relFolderPath", rel}}), "notes");
  ok("save_macro",
     {{"entry", {{"id", "m_1"}, {"label", "L"}, {"payload", "p"}, {"mode", "text"}}}});
  EXPECT_EQ(ok("list_macros").size(), 1u);
  const auto auto_log = ok("get_vault_tree").at(0);
  ASSERT_EQ(auto_log["children"].size(), 1u);
  EXPECT_EQ(auto_log["children"][0]["portName"], port) << "its metadata read";

  EXPECT_EQ(ok("save_autolog", {{"portName", port}, {"oldRelPath", rel}, {"newName", "kept"}}),
            "Inbox/kept");
  EXPECT_EQ(ok("get_open_sessions").at(0)["relFolderPath"], "Inbox/kept");
  pty.write(std::string("second\n"));
  EXPECT_TRUE(eventually([&] {
    return received_bytes(ok("read_log", {{"relFolderPath", "Inbox/kept"}})) == "first\nsecond\n";
  }));
  EXPECT_EQ(read_file(root_ / "Inbox" / "kept" / "notes.md"), "notes");
}

// A second program on the same vault: the recorder process records a port.
// This program does not offer that recording as left behind, changes it by no
// command and cannot open its port; once the recorder is killed, the kernel
// lets go of its lock and the recording is one left behind like any other.
TEST_F(LiveRecordingsTest, AnotherProgramsRecordingIsNeitherOfferedNorChangedWhileItRuns) {
  PtyPair pty;
  Recorder recorder(root_, pty.path());
  const std::string rel = recorder.first_line();
  ASSERT_EQ(rel.rfind("Auto Log/", 0), 0u) << "recorder said: " << rel;
  const std::string idle = new_recording("COM9");
  fs::create_directories(root_ / "Bench");
  EXPECT_EQ(orphans(), std::vector<std::string>{idle});

  const std::string del = "Cannot delete a folder while it contains an active recording";
  const std::string move = "Cannot move a folder while it contains an active recording";
  const std::string rename = "Cannot rename a folder while it contains an active recording";
  const std::vector<Refusal> refusals = {
      {"discard_autolog", {{"relPath", rel}}, "Cannot discard a recording that is still running"},
      {"recover_autolog_orphan", {{"relPath", rel}, {"newName", "n"}}, move},
      {"save_autolog", {{"portName", pty.path()}, {"oldRelPath", rel}, {"newName", "n"}}, move},
      {"delete_item", {{"relPath", rel}}, del},
      {"delete_item", {{"relPath", "Auto Log"}}, del},
      {"rename_item", {{"relPath", rel}, {"newName", "n"}}, rename},
      {"move_item", {{"relPath", "Auto Log"}, {"newParent", "Bench"}}, move},
      {"delete_item",
       {{"relPath", rel + "/metadata.json"}},
       "Cannot delete a file of an active recording: " + rel},
      {"move_item",
       {{"relPath", rel + "/notes.md"}, {"newParent", "Bench"}},
       "Cannot move a file of an active recording: " + rel},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.command + " " + r.args.dump());
    EXPECT_EQ(fails(r.command, r.args), r.text);
    EXPECT_TRUE(fs::exists(root_ / rel / "metadata.json"));
    EXPECT_TRUE(fs::exists(root_ / rel / "notes.md"));
  }
  EXPECT_FALSE(fs::exists(root_ / "Inbox"));

  // The recorder still records into it.
  pty.write(std::string("still recording\n"));
  EXPECT_TRUE(eventually([&] {
    return received_bytes(ok("read_log", {{"relFolderPath", rel}})) == "still recording\n";
  }));

  // Its port is held, and the refusal says by whom.
  EXPECT_EQ(fails("open_port", open_port_args(pty.path())),
            "Device or resource busy: another program, or another instance of Vellox, holds " +
                pty.path());

  recorder.kill();
  auto left = orphans();
  std::vector<std::string> expected = {rel, idle};
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  ok("discard_autolog", {{"relPath", rel}});
  EXPECT_FALSE(fs::exists(root_ / rel));
}

}  // namespace
}  // namespace vellox::vault::testing
