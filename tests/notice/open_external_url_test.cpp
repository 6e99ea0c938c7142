/*
 * Checks that `open_external_url` passes an allowed link to the desktop's opener unchanged apart
 * from trimming, and refuses other links with an error. The opener is replaced by a script whose
 * record the tests read back. It runs as a separate process, so the tests poll with a deadline for
 * the record and for the child to be gone, instead of expecting both when the call returns.
 */
#include "notice/open_external_url.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "notice/link_check.hpp"
#include "support/eventually.hpp"
#include "test_support.hpp"

namespace vellox::notice {
namespace {

using testing::read_file;
using testing::TempDir;
using vellox::testing::eventually;
using namespace std::chrono_literals;
using testing::write_file;

// Puts a stand-in `xdg-open` first on PATH for the life of the fixture; it
// writes its argument count and each argument in brackets to `record`.
class OpenExternalUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    record_ = dir_.path() / "record.txt";
    auto script = dir_.path() / "xdg-open";
    // The record is written under another name and then renamed, so a test that polls for it never
    // reads half a record.
    write_file(script,
               "#!/bin/sh\n"
               "out='" +
                   record_.string() +
                   "'\n"
                   "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                   "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
                   "mv \"$out.tmp\" \"$out\"\n");
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
  }
  // A PATH that was unset before comes back as an empty one.
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  // Children of this process that have ended but were not reaped.
  static int zombie_children() {
    int zombies = 0;
    std::string me = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      // Entries that are not processes have no such file, and a process can end between the
      // listing and the read.
      if (!std::getline(stat, line)) continue;
      // The command name stands in parentheses and may itself hold spaces or a ")", so reading
      // starts after the last one. From "42 (a) b) Z 7" this takes state "Z" and parent "7".
      auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string state, ppid;
      rest >> state >> ppid;
      if (ppid == me && state == "Z") ++zombies;
    }
    return zombies;
  }

  TempDir dir_;
  std::filesystem::path record_;
  std::string old_path_;
};

TEST_F(OpenExternalUrlTest, HandsTheTrimmedLinkOverAsOneArgument) {
  struct Case {
    std::string url;
    std::string argument;
  };
  const std::string d(kAllowedLinkDomain);
  // The second link is full of characters that a shell would act on. It has to arrive as one
  // argument, character for character, which shows that no shell reads it on the way.
  const Case cases[] = {
      {"  https://" + d + "/notes?a=1&b=2 \n", "https://" + d + "/notes?a=1&b=2"},
      {"https://" + d + "/a b;$(touch x)`id`'\"*", "https://" + d + "/a b;$(touch x)`id`'\"*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Clears the record of the round before, so that finding one means the opener ran for this
    // link.
    std::filesystem::remove(record_);
    ASSERT_TRUE(open_external_url(c.url));
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(record_); }, 10s));
    EXPECT_EQ(read_file(record_), "1\n[" + c.argument + "]\n");
    // The opener has to be reaped once it ends, or each opened link would leave a zombie in a
    // long-running program.
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; }, 10s));
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "x"));
}

TEST_F(OpenExternalUrlTest, RefusesOtherSitesQuotingTheArgumentAsPassed) {
  const std::string d(kAllowedLinkDomain);
  // Refused are another host, plain http even for the allowed domain, and a backslash right after
  // the domain.
  for (std::string url :
       {std::string("  https://evil.example/x "), "http://" + d, "https://" + d + "\\x"}) {
    SCOPED_TRACE(url);
    auto opened = open_external_url(url);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text, "refusing to open a URL outside " + d + ": " + url);
  }
  EXPECT_FALSE(std::filesystem::exists(record_));
}

TEST_F(OpenExternalUrlTest, ReportsAHandlerThatCannotStart) {
  ::setenv("PATH", (dir_.path() / "empty").c_str(), 1);
  // PATH now names only a folder that does not exist, so the search for the opener fails. The
  // caller gets that failure as an error, with the system's reason in the text.
  auto opened = open_external_url("https://" + std::string(kAllowedLinkDomain));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text,
            "could not open browser: cannot start xdg-open: No such file or directory");
}

}  // namespace
}  // namespace vellox::notice
