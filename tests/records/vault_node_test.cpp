/*
 * Checks how a tree of vault nodes is written as JSON, alone, as a list of roots, and indented. A
 * node writes its own keys and, in the middle of them, its children in the same form, so the
 * tree's nesting becomes the text's nesting.
 */
#include "records/vault_node.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellox::records {
namespace {

TEST(VaultNodeTest, WritesAllSevenKeysWithNullForAbsentOnes) {
  // Only the first three members are given. The others keep their defaults, an empty child list
  // and no values, and these still appear in the text.
  VaultNode folder{"Auto Log", "Auto Log", "folder"};
  EXPECT_EQ(vault_node_to_json(folder),
            R"({"id":"Auto Log","name":"Auto Log","nodeType":"folder","children":[],)"
            R"("sessionId":null,"portName":null,"startedAt":null})");

  VaultNode unreadable{"a/broken", "broken", "session"};
  EXPECT_EQ(vault_node_to_json(unreadable),
            R"({"id":"a/broken","name":"broken","nodeType":"session","children":[],)"
            R"("sessionId":null,"portName":null,"startedAt":null})");
}

TEST(VaultNodeTest, WritesChildrenDepthFirst) {
  // The children come fourth, before the optional values, so a node without children needs the
  // empty braces to reach its session id.
  VaultNode session{"a/b/s1", "s1", "session", {}, "id-1", "/dev/ttyACM0", -12};
  VaultNode inner{"a/b", "b", "folder", {session}};
  VaultNode sibling{"a/c", "c", "folder"};
  VaultNode root{"a", "a", "folder", {inner, sibling}};
  // Since children is written before the last three keys, a folder's own nulls follow its whole
  // subtree. The final three nulls belong to the root "a".
  EXPECT_EQ(vault_tree_to_json({root}),
            R"([{"id":"a","name":"a","nodeType":"folder","children":[)"
            R"({"id":"a/b","name":"b","nodeType":"folder","children":[)"
            R"({"id":"a/b/s1","name":"s1","nodeType":"session","children":[],)"
            R"("sessionId":"id-1","portName":"/dev/ttyACM0","startedAt":-12}],)"
            R"("sessionId":null,"portName":null,"startedAt":null},)"
            R"({"id":"a/c","name":"c","nodeType":"folder","children":[],)"
            R"("sessionId":null,"portName":null,"startedAt":null}],)"
            R"("sessionId":null,"portName":null,"startedAt":null}])");
  EXPECT_EQ(vault_tree_to_json({}), "[]");
}

TEST(VaultNodeTest, IndentedFormNestsChildrenTwoSpacesDeeperAndKeepsEmptyListsInline) {
  VaultNode session{"a/s", "s", "session", {}, "id", "p", 5};
  VaultNode folder{"a", "a", "folder", {session}};
  std::string out;
  // The writer puts its text into the string given here, which is read once the node is written.
  JsonWriter writer(out, JsonStyle::Indented);
  write_json(writer, folder);
  // The list and the object inside it each add two spaces, so the child's brace stands at four and
  // its keys at six.
  EXPECT_EQ(out,
            "{\n"
            "  \"id\": \"a\",\n"
            "  \"name\": \"a\",\n"
            "  \"nodeType\": \"folder\",\n"
            "  \"children\": [\n"
            "    {\n"
            "      \"id\": \"a/s\",\n"
            "      \"name\": \"s\",\n"
            "      \"nodeType\": \"session\",\n"
            "      \"children\": [],\n"
            "      \"sessionId\": \"id\",\n"
            "      \"portName\": \"p\",\n"
            "      \"startedAt\": 5\n"
            "    }\n"
            "  ],\n"
            "  \"sessionId\": null,\n"
            "  \"portName\": null,\n"
            "  \"startedAt\": null\n"
            "}");
}

}  // namespace
}  // namespace vellox::records
