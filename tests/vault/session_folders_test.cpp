// create_session_folder and create_autolog_folder: names, the three starting
// files in their exact form, the index row, port labels.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <regex>
#include <string>

#include "vault/autolog.hpp"
#include "vault/session_folders.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Drives the two folder-creating commands through the command table against a fresh vault, then
// checks both what lands on disk and what lands in the index. Two plain tests cover the helpers
// behind the names, the minute-precise time text and the port label. Since a folder's name holds
// the minute of its creation, the expected names come from the first answer or from a clock read
// beforehand, and the numbering of a second folder is checked only when both names share a minute.
class SessionFoldersTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  std::string now_text() { return session_time_text(std::chrono::system_clock::now()); }
};

TEST(SessionTimeTextTest, FormatsLocalTimeWithZeroPadding) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // With the zone set to UTC, 1704171780 is 1704067200 (midnight on 2024-01-01) plus one day, five
  // hours and three minutes, so month, day, hour and minute all need a leading zero.
  const auto moment = std::chrono::system_clock::time_point(std::chrono::seconds(1704171780));
  EXPECT_EQ(session_time_text(moment), "2024-01-02_05-03");
  ::unsetenv("TZ");
  ::tzset();
}

TEST(PortLabelTest, StripsDevicePrefixesAndNeverNestsFolders) {
  struct Case {
    std::string_view port, label;
  };
  // Separators left after the device prefix become dashes, so "/dev/pts/3" loses "/dev/" and
  // "pts/3" turns into "pts-3". Dots stay, but "..-..-etc" is a single path component and cannot
  // climb out of the folder.
  for (const Case& c : {Case{"COM3", "COM3"}, Case{"/dev/ttyUSB0", "ttyUSB0"},
                        Case{"\\\\.\\COM12", "COM12"}, Case{"/dev/pts/3", "pts-3"},
                        Case{"/dev/serial/by-id/usb-FTDI_A1-if00", "serial-by-id-usb-FTDI_A1-if00"},
                        Case{"../../etc", "..-..-etc"}, Case{"a\\b", "a-b"}}) {
    EXPECT_EQ(port_label(c.port), c.label) << c.port;
  }
}

TEST_F(SessionFoldersTest, CreatesNumberedUnnamedFoldersWithTheirFilesAndIndexRows) {
  const auto first =
      ok("create_session_folder",
         {{"portName", "/dev/ttyS9"}, {"baudRate", 115200}, {"parentRelPath", "Lab/Bench"}});
  const auto second =
      ok("create_session_folder",
         {{"portName", "/dev/ttyS9"}, {"baudRate", 9600}, {"parentRelPath", "Lab/Bench"}});
  const std::string time = now_text();
  // The two calls may straddle a minute; then the second is unnumbered too.
  ASSERT_TRUE(first.is_string());
  // "Lab/Bench/" is 10 characters and a time such as "2024-01-02_05-03" is 16. The time is taken
  // from the answer itself, so this checks the parts around it and cannot fail when the minute
  // turns.
  EXPECT_EQ(first, "Lab/Bench/" + first.get<std::string>().substr(10, 16) + "_unnamed");
  const std::string second_text = second;
  const bool same_minute = second_text.substr(10, 16) == first.get<std::string>().substr(10, 16);
  if (same_minute) {
    EXPECT_EQ(second_text, first.get<std::string>() + " 2");
  }

  const fs::path folder = root_ / first.get<std::string>();
  const auto meta = read_file(folder / "metadata.json");
  // The match must cover the whole text, so key order, two-space indentation and the missing final
  // newline are all fixed here; only the id digits and the start time may vary.
  const std::regex form(
      R"(\{\n  "id": "s_[0-9a-f]{8}",\n  "name": "unnamed",\n  "portName": "/dev/ttyS9",\n)"
      R"(  "deviceId": null,\n  "baudRate": 115200,\n  "dataBits": 8,\n  "parity": "none",\n)"
      R"(  "stopBits": 1,\n  "startedAt": \d{13},\n  "endedAt": null,\n  "lineCount": 0,\n)"
      R"(  "byteCount": 0\n\})");
  EXPECT_TRUE(std::regex_match(meta, form)) << meta;
  EXPECT_EQ(read_file(folder / "notes.md"), "");
  EXPECT_EQ(read_file(folder / "comments.json"), "[]");
  EXPECT_FALSE(fs::exists(folder / "log.jsonl"));
  // Counting the entries catches a stray extra file that the checks by name would miss.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 3u);
  // The number given to the folder also goes into the name stored in its metadata.
  if (same_minute) {
    EXPECT_NE(read_file(root_ / second_text / "metadata.json").find("\"name\": \"unnamed 2\""),
              std::string::npos);
  }

  SQLite::Database db(root_ / ".lumadorix" / "index.sqlite", SQLite::OPEN_READONLY);
  SQLite::Statement row(
      db,
      "SELECT id, name, port_name, device_id, baud_rate, started_at, indexed_at, "
      "line_count, comment_count, has_notes FROM sessions WHERE folder_path = ?1");
  row.bind(1, first.get<std::string>());
  ASSERT_TRUE(row.executeStep());
  // The first "s_" in the text begins the id value, and 10 characters take in that prefix plus its
  // eight hex digits.
  EXPECT_EQ(meta.substr(meta.find("s_"), 10), row.getColumn(0).getString());
  EXPECT_EQ(row.getColumn(1).getString(), "unnamed");
  EXPECT_EQ(row.getColumn(2).getString(), "/dev/ttyS9");
  EXPECT_TRUE(row.getColumn(3).isNull());
  EXPECT_EQ(row.getColumn(4).getInt64(), 115200);
  EXPECT_EQ(row.getColumn(5).getInt64(), row.getColumn(6).getInt64());
  EXPECT_EQ(row.getColumn(7).getInt64(), 0);
  EXPECT_EQ(row.getColumn(8).getInt64(), 0);
  EXPECT_EQ(row.getColumn(9).getInt64(), 0);
  (void)time;
}

TEST_F(SessionFoldersTest, AFileWithTheBaseNameCountsAsTakenAndTheRootIsAParent) {
  const std::string base = now_text() + "_unnamed";
  // A plain file blocks the name just as a folder would, so the command has to move on to " 2".
  write_file(root_ / base, "a file, not a folder");
  const auto made = ok("create_session_folder",
                       {{"portName", "COM3"}, {"baudRate", 9600}, {"parentRelPath", ""}});
  ASSERT_TRUE(made.is_string());
  EXPECT_EQ(made.get<std::string>().find('/'), std::string::npos);
  // If the minute turned after the base name was built, the new folder has another name and no
  // clash to avoid.
  if (made.get<std::string>().rfind(base, 0) == 0) {
    EXPECT_EQ(made, base + " 2");
  }
  EXPECT_EQ(fails("create_session_folder",
                  {{"portName", "COM3"}, {"baudRate", 9600}, {"parentRelPath", "/abs"}}),
            "Invalid path");
  // One step down and two up ends above the vault root.
  EXPECT_EQ(fails("create_session_folder",
                  {{"portName", "COM3"}, {"baudRate", 9600}, {"parentRelPath", "a/../.."}}),
            "Invalid path");
}

TEST_F(SessionFoldersTest, AFailingIndexInsertIsTheCommandsFailure) {
  {
    // The inner scope closes this connection before the command runs; the trigger stays in the
    // database file and aborts each insert with the text expected below.
    SQLite::Database db(root_ / ".lumadorix" / "index.sqlite", SQLite::OPEN_READWRITE);
    db.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON sessions BEGIN SELECT RAISE(ABORT, 'no rows'); "
        "END");
  }
  EXPECT_EQ(fails("create_session_folder",
                  {{"portName", "COM3"}, {"baudRate", 9600}, {"parentRelPath", "X"}}),
            "no rows");
  EXPECT_FALSE(fs::is_empty(root_ / "X"));  // the folder and its files stay
}

TEST_F(SessionFoldersTest, AutologFoldersAreNamedAfterThePortWithoutNesting) {
  const auto first = ok("create_autolog_folder", {{"portName", "/dev/pts/3"}, {"baudRate", 57600}});
  const auto second =
      ok("create_autolog_folder", {{"portName", "/dev/pts/3"}, {"baudRate", 57600}});
  ASSERT_TRUE(first.is_string());
  // "Auto Log/" is 9 characters; what follows is the port label and then the time.
  const std::string name = first.get<std::string>().substr(9);
  EXPECT_EQ(first.get<std::string>().substr(0, 9), "Auto Log/");
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(pts-3_\d{4}-\d\d-\d\d_\d\d-\d\d)"))) << name;
  EXPECT_TRUE(fs::is_directory(root_ / "Auto Log" / name));
  const auto meta = nlohmann::json::parse(read_file(root_ / "Auto Log" / name / "metadata.json"));
  EXPECT_EQ(meta["name"], name);
  EXPECT_EQ(meta["portName"], "/dev/pts/3");
  EXPECT_TRUE(std::regex_match(meta["id"].get<std::string>(), std::regex("al_[0-9a-f]{8}")));
  EXPECT_EQ(meta["baudRate"], 57600);
  // Comparing only as many characters as the first name has leaves out a trailing " 2", so this is
  // true when both folders fell in the same minute.
  if (second.get<std::string>().substr(9, name.size()) == name) {
    EXPECT_EQ(second, first.get<std::string>() + " 2");
    const auto meta2 =
        nlohmann::json::parse(read_file(root_ / second.get<std::string>() / "metadata.json"));
    EXPECT_EQ(meta2["name"], name + " 2");
  }
  // Both are found by the orphan scan, and no index row was made.
  auto orphans = ok("scan_autolog_orphans");
  EXPECT_EQ(orphans.size(), 2u);
  EXPECT_TRUE(session_rows().empty());
  // The explicit length of 7 keeps the NUL and what follows it; without it the string would end at
  // "x", an ordinary port name.
  EXPECT_EQ(
      fails("create_autolog_folder", {{"portName", std::string("x\0/../y", 7)}, {"baudRate", 1}}),
      "Invalid path");
}

}  // namespace
}  // namespace vellox::vault::testing
