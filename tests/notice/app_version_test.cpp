/*
 * Checks that version text of any shape gives three numbers without failing, and that the triples
 * compare in order.
 */
#include "notice/app_version.hpp"

#include <gtest/gtest.h>

namespace vellox::notice {
namespace {

TEST(AppVersionTest, ReadsAnyTextLeniently) {
  struct Case {
    const char* in;
    VersionTriple out;
  };
  // Anything from '-' or '+' on is dropped. Each part is then judged alone: one that is missing,
  // empty, too large or not all digits becomes 0 and leaves the others as they are, so "1.2x.3"
  // gives 1, 0, 3.
  const Case cases[] = {
      {"1.0.5", {1, 0, 5}},
      {"  1.2.3 \n", {1, 2, 3}},
      {"v1.0.5-beta", {1, 0, 5}},
      {"vv2.1.0", {2, 1, 0}},
      {"V2.0.0", {0, 0, 0}},  // upper-case V stays and spoils the first part
      {"1.0", {1, 0, 0}},
      {"1.0.5.9", {1, 0, 5}},
      {"1.2.3+build.7", {1, 2, 3}},
      {"", {0, 0, 0}},
      {"latest", {0, 0, 0}},
      {"1..3", {1, 0, 3}},
      {"1. 2.3", {1, 0, 3}},
      {"1.2x.3", {1, 0, 3}},
      {"18446744073709551615.0.1", {18446744073709551615ULL, 0, 1}},
      {"18446744073709551616.0.1", {0, 0, 1}},  // above the 64-bit range
      {"99999999999999999999.1.1", {0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(parse_app_version(c.in), c.out);
  }
}

TEST(AppVersionTest, OrdersMajorThenMinorThenPatch) {
  EXPECT_LT((VersionTriple{1, 0, 5}), (VersionTriple{1, 1, 0}));
  EXPECT_LT((VersionTriple{0, 9, 9}), (VersionTriple{1, 0, 0}));
  EXPECT_GT((VersionTriple{1, 0, 6}), (VersionTriple{1, 0, 5}));
}

}  // namespace
}  // namespace vellox::notice
