// read_log: lenient reading of a session log, line ends, bad lines and the
// whole-file failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Opens a vault for each test, then lets `read` store a log in folder S and return the answer as
// raw text. Comparing text rather than parsed JSON also checks key order, which parsing would
// lose. A failure becomes "failed: " plus its message, so both outcomes fit one string comparison.
class ReadLogTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  std::string read(const std::string& content) {
    write_file(root_ / "S" / "log.jsonl", content);
    auto answer = call("read_log", {{"relFolderPath", "S"}});
    return answer ? *answer : "failed: " + answer.error().text;
  }
};

constexpr const char* kA = R"({"data":"a","dir":"rx","hex":"61","ts":1})";
// In a raw literal, `\r\n` stays a JSON escape, so the record takes up one physical line.
constexpr const char* kB = R"({"data":"b\r\n","dir":"tx","hex":"62 0D 0A","ts":2})";
constexpr const char* kAnswerAB =
    R"([{"ts":1,"data":"a","dir":"rx","hex":"61"},{"ts":2,"data":"b\r\n","dir":"tx","hex":"62 0D 0A"}])";

TEST_F(ReadLogTest, ReadsRecordsLeniently) {
  struct Case {
    std::string name, content, answer;
  };
  // Lines that don't parse as JSON are dropped, while any valid JSON value gives a record, even an
  // array. Fields that are missing or of the wrong kind fall back to defaults: a `ts` of -5 or 1.5
  // becomes 0, a `data` of 7 becomes empty, a `hex` of 5 becomes null. An unknown `dir` such as
  // "TX" is kept as written.
  const std::vector<Case> cases = {
      {"LF", std::string(kA) + "\n" + kB + "\n", kAnswerAB},
      {"CR LF", std::string(kA) + "\r\n" + kB + "\r\n", kAnswerAB},
      {"no final line end", std::string(kA) + "\n" + kB, kAnswerAB},
      {"blank and bad lines", std::string("\n   \n") + kA + "\n\t\nplain words\n" + kB + "\n\n",
       kAnswerAB},
      {"unicode blanks", std::string(kA) + "\n\u3000\u00a0\n" + kB, kAnswerAB},
      {"cut mid-line", std::string(kA) + "\n" + kB + "\n{\"data\":\"c\",\"di", kAnswerAB},
      {"array line", "[1,2]\n", R"([{"ts":0,"data":"","dir":"rx","hex":null}])"},
      {"defaults",
       R"({"ts":-5,"dir":"TX"})"
       "\n"
       R"({"ts":1.5,"data":7,"hex":5})",
       R"([{"ts":0,"data":"","dir":"TX","hex":null},{"ts":0,"data":"","dir":"rx","hex":null}])"},
      {"empty file", "", "[]"},
      // A crash mid-write can cut a line inside a character: that line goes, the others stay.
      {"last line cut inside a character", std::string(kA) + "\n" + kB + "\n{\"data\":\"\xC3",
       kAnswerAB},
      {"whole line with a bad byte", std::string(kA) + "\n{\"data\":\"\xFF\"}\n" + kB, kAnswerAB},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.content), c.answer) << c.name;
}

TEST_F(ReadLogTest, AMissingLogIsEmptyAndALogWithNothingReadableFails) {
  fs::create_directories(root_ / "Empty");
  EXPECT_EQ(ok("read_log", {{"relFolderPath", "Empty"}}), nlohmann::json::array());
  EXPECT_EQ(ok("read_log", {{"relFolderPath", "Nowhere"}}), nlohmann::json::array());
  // Neither line is valid UTF-8, so nothing is left to read and the whole call fails. In the cases
  // above, the same kind of bad line beside good ones costs only itself.
  EXPECT_EQ(read("{\"data\":\"\xC3\n\xFF\xFE\n"), "failed: stream did not contain valid UTF-8");
  EXPECT_EQ(read("plain words\n"), "[]") << "valid text without records is no failure";
  // A directory in the log's place shows that only absence counts as an empty log; other file
  // errors are reported.
  fs::create_directories(root_ / "Dir" / "log.jsonl");
  EXPECT_EQ(fails("read_log", {{"relFolderPath", "Dir"}}), "Is a directory");
  EXPECT_EQ(fails("read_log", {{"relFolderPath", "../x"}}), "Invalid path");
}

}  // namespace
}  // namespace vellox::vault::testing
