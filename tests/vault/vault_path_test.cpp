/*
 * Pins the rules for turning a path relative to the vault, or a single name, into a full path. A
 * refused input comes back as an error with the text "Invalid path"; an accepted one is appended
 * as written. The checks work on text alone, with a "/vault" that need not exist, so links are not
 * covered here.
 */
#include "vault/vault_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vellox::vault {
namespace {

using namespace std::string_view_literals;

TEST(VaultPathTest, RefusesPathsThatLeaveTheVault) {
  // The sv literals keep their full length, so the NUL bytes reach the check. "a/.." is refused
  // although it would only lead back to the root.
  for (std::string_view in : {"/etc"sv, "\\etc"sv, "C:\\x"sv, "c:x"sv, ".."sv, "a/../../b"sv,
                              "a/.."sv, "..\\x"sv, "a\\..\\b"sv, "x/..\0y"sv, "ok\0"sv, "\0"sv}) {
    SCOPED_TRACE(std::string(in));
    EXPECT_FALSE(keeps_vault_path_rule(in));
    auto joined = join_vault_path("/vault", in);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error().text, "Invalid path");
  }
}

TEST(VaultPathTest, JoinsRelativePathsUnchanged) {
  struct Case {
    std::string_view rel;
    std::string_view joined;
  };
  // Only a part that is exactly ".." is refused; "a..b", "..c" and "..." are ordinary names.
  for (const Case& c :
       {Case{"", "/vault"},
        Case{"Auto Log/COM3_2024-01-01_10-00", "/vault/Auto Log/COM3_2024-01-01_10-00"},
        Case{"./a/./b", "/vault/./a/./b"}, Case{"a..b/..c", "/vault/a..b/..c"},
        Case{"...", "/vault/..."}}) {
    SCOPED_TRACE(std::string(c.rel));
    auto joined = join_vault_path("/vault", c.rel);
    ASSERT_TRUE(joined) << joined.error().text;
    EXPECT_EQ(joined->string(), c.joined);
  }
}

TEST(VaultPathTest, TellsWhenAPathNamesTheRoot) {
  for (std::string_view in : {""sv, "."sv, "./."sv, "./"sv}) {
    SCOPED_TRACE(std::string(in));
    EXPECT_TRUE(names_vault_root(in));
  }
  for (std::string_view in : {"a"sv, "./a"sv, ".a"sv}) {
    SCOPED_TRACE(std::string(in));
    EXPECT_FALSE(names_vault_root(in));
  }
}

TEST(VaultPathTest, RefusesDotNamesAndNul) {
  for (std::string_view name : {"."sv, ".."sv, "/x"sv, "a\0b"sv}) {
    SCOPED_TRACE(std::string(name));
    auto joined = join_vault_name("/vault/Inbox", name);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error().text, "Invalid path");
  }
  auto joined = join_vault_name("/vault/Inbox", "My run");
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->string(), "/vault/Inbox/My run");
}

}  // namespace
}  // namespace vellox::vault
