/*
 * Checks who may call what: first the glob matcher that compares patterns with whole texts, then
 * the standard access list, which admits or refuses a command by its identifier, the window's
 * label and the origin of the page. The admission tests share a fixture that flattens each verdict
 * into a string, so one table can hold admissions and exact refusal texts side by side. Commands
 * that start with `plugin:` need a grant that fits the window's label, while the program's own
 * commands depend on the page's origin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/access_list.hpp"
#include "shell/glob.hpp"

namespace vellox::shell {
namespace {

// A star may match nothing, as `pane-*` with `pane-` shows, and it crosses slashes, so `pane-a/b`
// matches. The C++ literal `a\\*` is the pattern a, backslash, star: the backslash makes the star
// literal, so `a*` matches and `ab` does not.
TEST(GlobTest, MatchesWholeTextsCaseSensitively) {
  struct Row {
    const char* pattern;
    const char* text;
    bool match;
  };
  for (const Row& row : std::vector<Row>{
           {"main", "main", true},
           {"main", "main2", false},
           {"main", "Main", false},
           {"pane-*", "pane-", true},
           {"pane-*", "pane-1700000000000", true},
           {"pane-*", "pane-a/b", true},
           {"pane-*", "Pane-1", false},
           {"pane-*", "xpane-1", false},
           {"https://*", "https://example.com/a?b#c", true},
           {"https://*", "http://example.com", false},
           {"a?c", "abc", true},
           {"a?c", "ac", false},
           {"[ab]x", "bx", true},
           {"[!ab]x", "bx", false},
           {"[a-c]*", "c-d", true},
           {"*.txt", "a.txt.bak", false},
           {"a\\*", "a*", true},
           {"a\\*", "ab", false},
           {"**", "", true},
       }) {
    SCOPED_TRACE(std::string(row.pattern) + " vs " + row.text);
    EXPECT_EQ(glob_match(row.pattern, row.text), row.match);
  }
}

class AdmissionTest : public ::testing::Test {
 protected:
  std::shared_ptr<const AccessList> list_ = AccessList::standard();

  // Uses the one label for both window arguments of admit_call. The origin defaults to the
  // program's own pages, so a test names it only when it is foreign.
  std::string admit(const std::string& identifier, const std::string& window,
                    PageOrigin origin = PageOrigin::own()) const {
    auto admitted = list_->admit_call(identifier, window, window, origin);
    return admitted ? "admitted" : admitted.error().text;
  }
};

TEST_F(AdmissionTest, HoldsTheGrantedFacilityCommandsOnly) {
  // The exact count makes an added or dropped grant show up even when no row below names it, so a
  // deliberate change to the list has to change this number too.
  EXPECT_EQ(list_->allowed_count(), 101u);
}

// The same command passes or fails by label alone: `pane-` is enough, while `main2` and `PANE-1`
// are not. A name that no grant covers, even the bare prefix `plugin:`, is refused with the same
// wording.
TEST_F(AdmissionTest, AdmitsByWindowLabel) {
  struct Row {
    const char* identifier;
    const char* window;
    const char* expected;
  };
  for (const Row& row : std::vector<Row>{
           {"plugin:event|listen", "main", "admitted"},
           {"plugin:event|listen", "pane-1765890000000", "admitted"},
           {"plugin:event|listen", "pane-", "admitted"},
           {"plugin:event|listen", "Main", "Command plugin:event|listen not allowed by ACL"},
           {"plugin:event|listen", "PANE-1", "Command plugin:event|listen not allowed by ACL"},
           {"plugin:event|listen", "main2", "Command plugin:event|listen not allowed by ACL"},
           {"plugin:event|listen", "other", "Command plugin:event|listen not allowed by ACL"},
           {"plugin:window|close", "main", "admitted"},
           {"plugin:window|create", "main", "admitted"},
           {"plugin:window|minimize", "main", "Command plugin:window|minimize not allowed by ACL"},
           {"plugin:window|set_title", "main",
            "Command plugin:window|set_title not allowed by ACL"},
           {"plugin:webview|create_webview_window", "main", "admitted"},
           {"plugin:webview|create_webview_window", "pane-5", "admitted"},
           {"plugin:webview|create_webview", "main",
            "Command plugin:webview|create_webview not allowed by ACL"},
           {"plugin:opener|open_url", "pane-5", "admitted"},
           {"plugin:opener|open_path", "main",
            "Command plugin:opener|open_path not allowed by ACL"},
           {"plugin:updater|check", "main", "admitted"},
           {"plugin:updater|download_and_install", "pane-5", "admitted"},
           {"plugin:app|version", "main", "admitted"},
           {"plugin:app|set_app_theme", "main",
            "Command plugin:app|set_app_theme not allowed by ACL"},
           {"plugin:path|resolve_directory", "main", "admitted"},
           {"plugin:path|join", "pane-5", "admitted"},
           {"plugin:nothing|here", "main", "Command plugin:nothing|here not allowed by ACL"},
           {"plugin:", "main", "Command plugin: not allowed by ACL"},
       }) {
    SCOPED_TRACE(std::string(row.identifier) + " from " + row.window);
    EXPECT_EQ(admit(row.identifier, row.window), row.expected);
  }
}

TEST_F(AdmissionTest, OwnCommandsPassFromOwnPagesInEveryWindow) {
  for (const char* window : {"main", "pane-1", "other", ""}) {
    EXPECT_EQ(admit("list_ports", window), "admitted") << window;
    // Admission does not ask whether an own command exists, so an unknown name passes here as
    // well.
    EXPECT_EQ(admit("no_such_command", window), "admitted") << window;
  }
}

// Both calls are admitted from an own page in `main`, so the origin alone causes the refusal.
TEST_F(AdmissionTest, ForeignPagesAreRefusedEverything) {
  const auto foreign = PageOrigin::foreign("https://example.com/");
  EXPECT_EQ(admit("list_ports", "main", foreign), "Command list_ports not allowed by ACL");
  EXPECT_EQ(admit("plugin:event|listen", "main", foreign),
            "Command plugin:event|listen not allowed by ACL");
}

TEST_F(AdmissionTest, OpenerScopeIsTheFourUrlPatterns) {
  const Scope scope = list_->facility_scope("opener");
  std::vector<std::string> patterns;
  // dump() writes compact JSON without spaces, which the expected strings must match. Comparing
  // whole vectors fixes the order of the patterns as well as their text.
  for (const auto& entry : scope.allow) patterns.push_back(entry.dump());
  EXPECT_EQ(patterns,
            (std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                                      R"({"url":"http://*"})", R"({"url":"https://*"})"}));
  EXPECT_TRUE(scope.deny.empty());
  // The opener's patterns must not turn up in the scope of another facility.
  EXPECT_TRUE(list_->facility_scope("window").allow.empty());
}

}  // namespace
}  // namespace vellox::shell
