/*
 * Tests the reading of the folder table and the check of includes, first on small documents held
 * in the code and at the end on the real source tree. The small ones fix the rules read, the exact
 * wording of violations and problems, and which includes go unreported. The last test reads
 * ARCHITECTURE.md and sends the .cpp, .hpp and .h files under src/ through the same two functions,
 * so a forbidden include found there fails the run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layering/layer_rules.hpp"

namespace vellox::layering {
namespace {

namespace fs = std::filesystem;

// A document with a table as ARCHITECTURE.md writes it: a ground floor, a
// middle, two folders kept apart and a composition root.
constexpr std::string_view kDocument = R"(# Architecture

Folders depend one way only:

| folder | what it holds | may include |
|---|---|---|
| `core` | the ground floor | nothing |
| `records` | every record | core |
| `serial` | ports | core, records |
| `shell` | windows | core, records |
| `app` | the composition root | everything |

After the table.
)";

LayerRules rules_of(std::string_view document) {
  auto reading = read_layer_table(document);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one. The rules come back even when a problem was found.
  EXPECT_EQ(reading.problems, std::vector<std::string>{});
  return reading.rules;
}

TEST(LayeringTest, ReadsTheFoldersAndTheirArrowsFromTheTable) {
  const auto rules = rules_of(kDocument);
  EXPECT_EQ(rules.may_include.at("core"), std::set<std::string>{});
  EXPECT_EQ(rules.may_include.at("serial"), (std::set<std::string>{"core", "records"}));
  EXPECT_EQ(rules.include_everything, std::set<std::string>{"app"});
  // app is counted too: an "everything" row also has an entry in may_include, with an empty set.
  EXPECT_EQ(rules.may_include.size(), 5u);
}

TEST(LayeringTest, NamesTheFileTheIncludeAndTheRuleOfEachForbiddenInclude) {
  const auto rules = rules_of(kDocument);
  struct Case {
    const char* name;
    SourceFile file;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a lower folder including a higher one",
       {"records/comment.cpp",
        "#include \"records/comment.hpp\"\n\n#include \"serial/port.hpp\"\n"},
       {R"(src/records/comment.cpp:3: #include "serial/port.hpp" breaks the layering: records may include only core (ARCHITECTURE.md, table "may include"))"}},
      {"the ground floor including anything of ours",
       {"core/result.hpp", "#pragma once\n  #  include \"records/x.hpp\"\n"},
       {R"(src/core/result.hpp:2: #include "records/x.hpp" breaks the layering: core may include nothing (ARCHITECTURE.md, table "may include"))"}},
      {"between folders kept apart",
       {"serial/port.cpp", "#include \"shell/window.hpp\"\n"},
       {R"(src/serial/port.cpp:1: #include "shell/window.hpp" breaks the layering: serial may include only core, records (ARCHITECTURE.md, table "may include"))"}},
      {"a relative path out of the folder",
       {"serial/port.cpp", "#include \"../shell/window.hpp\"\n"},
       {R"(src/serial/port.cpp:1: #include "../shell/window.hpp" breaks the layering: serial may include only core, records (ARCHITECTURE.md, table "may include"))"}},
      {"a folder the table does not name",
       {"extra/thing.cpp", "#include \"core/result.hpp\"\n"},
       {R"(src/extra/thing.cpp: the folder extra has no row in ARCHITECTURE.md's table "may include")"}},
      {"allowed arrows, its own folder and system includes",
       {"serial/port.cpp",
        "#include \"serial/port.hpp\"\n#include \"port_local.hpp\"\n#include \"core/result.hpp\"\n"
        "#include \"records/comment.hpp\"\n#include <vector>\n#include <boost/asio.hpp>\n"},
       {}},
      {"the composition root", {"app/run.cpp", "#include \"serial/port.hpp\"\n"}, {}},
      {"the program's entry above every folder", {"main.cpp", "#include \"app/run.hpp\"\n"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(include_violations(rules, c.file), c.expected);
  }
}

TEST(LayeringTest, RefusesATableThatContradictsItself) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> problems;
  };
  const std::string header = "| folder | what it holds | may include |\n|---|---|---|\n";
  // A circle is told from the folder that comes first in the map's order, not in the table: core
  // stands above app in the last case, yet the text begins with app, whose "everything" is read as
  // an arrow to core.
  const std::vector<Case> cases = {
      {"no table",
       "# Architecture\n",
       {"no table with the header | folder | what it holds | may include |"}},
      {"an unknown folder in a row",
       header + "| `core` | x | nothing |\n| `records` | x | core, recrods |\n",
       {"the row of records names recrods, which is not a folder of the table"}},
      {"arrows both ways",
       header + "| `a` | x | b |\n| `b` | x | a |\n",
       {"the table's arrows go round: a → b → a"}},
      {"a folder that includes the composition root",
       header + "| `core` | x | app |\n| `app` | x | everything |\n",
       {"the table's arrows go round: app → core → app"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_layer_table(c.document).problems, c.problems);
  }
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty text, which
// for the table's document ends in the "no table" problem.
std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The real tree: every include of src/ keeps to ARCHITECTURE.md's table.
TEST(LayeringTest, SourceTreeKeepsToTheTableOfArchitectureMd) {
  const fs::path root = VELLOX_SOURCE_DIR;
  const auto reading = read_layer_table(text_of(root / "ARCHITECTURE.md"));
  // Any problem stops the test here: rules read only in part could report includes that a sound
  // table allows.
  ASSERT_EQ(reading.problems, std::vector<std::string>{});
  std::size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
    // include_violations finds the folder by '/', so the path is made relative to src/ and written
    // with that separator on every platform.
    const SourceFile file{entry.path().lexically_relative(root / "src").generic_string(),
                          text_of(entry.path())};
    // ADD_FAILURE does not end the test, so one run lists the violations of the whole tree.
    for (const auto& violation : include_violations(reading.rules, file))
      ADD_FAILURE() << violation;
    ++checked;
  }
  // Without this, a src/ with no matching file would pass with nothing checked.
  EXPECT_GT(checked, 0u) << "no source files found under " << (root / "src");
}

}  // namespace
}  // namespace vellox::layering
