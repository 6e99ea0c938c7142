// A FIFO, a socket or a device in the vault where a file is expected stalls
// nothing: every command that reads or lists it answers at once, refusing it
// as no regular file or leaving it out, and the program goes on answering.
// Each command runs on a thread of its own and must answer by a deadline; a
// call that waits on the FIFO is woken so the test can end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/answer_within.hpp"
#include "support/fifo.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

using vellox::testing::answer_within;
using vellox::testing::make_fifo;
using vellox::testing::wake_fifo;

class SpecialFilesTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }

  // The answer's JSON text, or "failed: " and the failure's text.
  std::string outcome(const std::string& command, const nlohmann::json& args) {
    auto answer = call(command, args);
    return answer ? *answer : "failed: " + answer.error().text;
  }
};

struct Case {
  std::string name;
  std::string fifo;  // vault-relative
  std::string command;
  nlohmann::json args;
  std::string outcome;
};

const std::string kNotRegular = "failed: Not a regular file";
const std::string kSessionS = R"({"id":"S","name":"S","nodeType":"session","children":[],)"
                              R"("sessionId":null,"portName":null,"startedAt":null})";
const std::string kAutoLogFolder = R"({"id":"Auto Log","name":"Auto Log","nodeType":"folder",)"
                                   R"("children":[],"sessionId":null,"portName":null,)"
                                   R"("startedAt":null})";

TEST_F(SpecialFilesTest, NoCommandWaitsOnAFifoWhereAFileBelongs) {
  const nlohmann::json no_comments = nlohmann::json::array();
  const std::vector<Case> cases = {
      {"notes", "S/notes.md", "read_notes", {{"relFolderPath", "S"}}, kNotRegular},
      {"comments", "S/comments.json", "read_comments", {{"relFolderPath", "S"}}, kNotRegular},
      {"comments edited",
       "S/comments.json",
       "edit_comments",
       {{"relFolderPath", "S"},
        {"put", no_comments},
        {"remove", nlohmann::json::array({"c_1"})},
        {"seen", no_comments}},
       kNotRegular},
      {"log", "S/log.jsonl", "read_log", {{"relFolderPath", "S"}}, kNotRegular},
      {"metadata in the tree", "S/metadata.json", "get_vault_tree", nlohmann::json::object(),
       "[" + kAutoLogFolder + "," + kSessionS + "]"},
      {"metadata of a renamed session",
       "S/metadata.json",
       "rename_item",
       {{"relPath", "S"}, {"newName", "T"}},
       "null"},
      {"metadata of a recovered recording",
       "Auto Log/run/metadata.json",
       "recover_autolog_orphan",
       {{"relPath", "Auto Log/run"}, {"newName", "kept"}},
       R"("Inbox/kept")"},
      {"metadata in the orphan scan", "Auto Log/run/metadata.json", "scan_autolog_orphans",
       nlohmann::json::object(), R"(["Auto Log/run"])"},
      {"macros", ".lumadorix/macros.json", "list_macros", nlohmann::json::object(), "[]"},
      {"the index of another vault",
       "Other/.lumadorix/index.sqlite",
       "init_vault",
       {{"vaultPath", (root_ / "Other").string()}},
       "failed: Not a regular file: .lumadorix/index.sqlite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.command);
    for (const char* made : {"S", "T", "Auto Log/run", "Inbox", "Other"})
      fs::remove_all(root_ / made);
    fs::remove(root_ / ".lumadorix" / "macros.json");
    make_fifo(root_ / c.fifo);
    EXPECT_EQ(answer_within([&] { return outcome(c.command, c.args); },
                            [&] { wake_fifo(root_ / c.fifo); }),
              c.outcome);
    EXPECT_EQ(outcome("get_open_ports", nlohmann::json::object()), "[]")
        << "the program still answers";
  }
}

TEST_F(SpecialFilesTest, AMacrosFileThatIsAFifoIsKeptAsideBeforeAWrite) {
  make_fifo(root_ / ".lumadorix" / "macros.json");
  const nlohmann::json macro = {{"id", "m_1"}, {"label", "L"}, {"payload", "p"}, {"mode", "text"}};
  EXPECT_EQ(answer_within(
                [&] {
                  return outcome("save_macro", {{"entry", macro}});
                },
                [&] { wake_fifo(root_ / ".lumadorix" / "macros.json"); }),
            "null");
  EXPECT_EQ(ok("list_macros").size(), 1u);
  std::size_t kept_aside = 0;
  for (const auto& entry : fs::directory_iterator(root_ / ".lumadorix")) {
    if (entry.path().filename().string().rfind("macros.unreadable-", 0) == 0) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(entry.path())));
      ++kept_aside;
    }
  }
  EXPECT_EQ(kept_aside, 1u) << "the FIFO is kept beside, not read";
}

}  // namespace
}  // namespace vellox::vault::testing
