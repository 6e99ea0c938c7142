/*
 * Checks how a client's JSON text becomes a `ClientMsg`, or an error whose text is compared word
 * for word. A message may be an object tagged by "type" or an array that starts with the tag, and
 * both lead to the same variants. Tables of cases go through `client_msg_from_json`, with `same`
 * comparing the accepted results. Errors in the text, the tag or the outer shape end with a line
 * and column, while errors in a variant's fields do not. The last test bounds the nesting depth.
 */
#include "ws_server/client_msg.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellox::ws_server {
namespace {

struct Accepted {
  const char* text;
  ClientMsg expected;
};

// The index check must come first: `std::get<T>(b)` throws when `b` holds another alternative.
bool same(const ClientMsg& a, const ClientMsg& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        // `if constexpr` drops the branches that do not apply, so `port` is not looked up on
        // ListPorts, for which the last branch might not compile.
        if constexpr (std::is_same_v<T, ListPorts>) {
          return true;
        } else if constexpr (std::is_same_v<T, Send>) {
          return x.port == y.port && x.data == y.data;
        } else if constexpr (std::is_same_v<T, SendBytes>) {
          return x.port == y.port && x.bytes == y.bytes;
        } else {
          // Subscribe and Unsubscribe end up here. A new variant with more fields needs its own
          // branch, or differences in those fields would go unnoticed.
          return x.port == y.port;
        }
      },
      a);
}

TEST(ClientMsgTest, ReadsBothFormsOfEveryVariant) {
  const Accepted cases[] = {
      {R"({"type":"list_ports"})", ListPorts{}},
      {R"({"type":"list_ports","port":5,"anything":[1,{"a":null}]})", ListPorts{}},
      {R"(["list_ports"])", ListPorts{}},
      {R"(  {"port":"/dev/ttyUSB0","type":"subscribe"} )", Subscribe{"/dev/ttyUSB0"}},
      {R"(["unsubscribe","COM3"])", Unsubscribe{"COM3"}},
      {R"({"type":"send","data":"hi\r\n","port":"p","extra":true})", Send{"p", "hi\r\n"}},
      {R"(["send","p","\u00e9\ud83d\ude00"])", Send{"p", "\xC3\xA9\xF0\x9F\x98\x80"}},
      {R"({"type":"send","port":"p","data":""})", Send{"p", ""}},
      {R"({"type":"send_bytes","port":"p","bytes":[0,13,255]})", SendBytes{"p", {0, 13, 255}}},
      {R"(["send_bytes","p",[]])", SendBytes{"p", {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto msg = client_msg_from_json(c.text);
    ASSERT_TRUE(msg) << msg.error().text;
    EXPECT_TRUE(same(*msg, c.expected));
  }
}

struct Refused {
  const char* text;
  const char* message;
};

TEST(ClientMsgTest, RefusesWithTheReadersMessage) {
  // Columns count bytes from 1 up to where reading stopped. In `{"type":"list_ports"} x` the
  // object takes 21 and the space is 22, so the stray x is 23; empty input gives column 0. A
  // repeated "type" is refused right after its second key, at column 26. Array lengths leave out
  // the tag, so `["send","p","x","y"]` has length 3.
  const Refused cases[] = {
      // Failures of the text itself carry the position.
      {"", "EOF while parsing a value at line 1 column 0"},
      {"not json", "expected ident at line 1 column 2"},
      {"@", "expected value at line 1 column 1"},
      {R"({"type":"list_ports"} x)", "trailing characters at line 1 column 23"},
      {R"({"type":"list_ports",})", "trailing comma at line 1 column 22"},
      {"{\"type\":\n\"list_ports\"", "EOF while parsing an object at line 2 column 12"},
      {R"({"type":"send","port":"p","data":"a)", "EOF while parsing a string at line 1 column 35"},
      {R"({"type":"x\q"})", "invalid escape at line 1 column 12"},
      {R"({"type":tru})", "expected ident at line 1 column 12"},
      {R"({type:1})", "key must be a string at line 1 column 2"},
      {R"("list_ports")",
       "invalid type: string \"list_ports\", expected an object or an array tagged by \"type\" at "
       "line 1 column 12"},
      {"42",
       "invalid type: integer `42`, expected an object or an array tagged by \"type\" at line "
       "1 column 2"},
      {R"({"port":"p"})", "missing field `type` at line 1 column 12"},
      {R"([])",
       "invalid length 0, expected an array starting with the message type at line 1 "
       "column 2"},
      {R"({"type":"subscribe","type":"subscribe","port":"p"})",
       "duplicate field `type` at line 1 column 26"},
      {R"({"type":"List_Ports"})",
       "unknown variant `List_Ports`, expected one of `list_ports`, `subscribe`, `unsubscribe`, "
       "`send`, `send_bytes` at line 1 column 20"},
      {R"(["SEND","p","x"])",
       "unknown variant `SEND`, expected one of `list_ports`, `subscribe`, `unsubscribe`, `send`, "
       "`send_bytes` at line 1 column 7"},
      {R"({"type":7})",
       "invalid type: integer `7`, expected a string naming the message type at line 1 column 9"},
      // Failures in a variant's fields carry none.
      {R"({"type":"subscribe"})", "missing field `port`"},
      {R"({"type":"subscribe","port":"a","port":"b"})", "duplicate field `port`"},
      {R"({"type":"send","port":"p"})", "missing field `data`"},
      {R"({"type":"send","port":1,"data":"x"})", "invalid type: integer `1`, expected a string"},
      {R"({"type":"send","port":"p","data":null})", "invalid type: null, expected a string"},
      {R"({"type":"send_bytes","port":"p"})", "missing field `bytes`"},
      {R"({"type":"send_bytes","port":"p","bytes":"0102"})",
       "invalid type: string \"0102\", expected a sequence"},
      {R"({"type":"send_bytes","port":"p","bytes":[1,256]})",
       "invalid value: integer `256`, expected u8"},
      {R"({"type":"send_bytes","port":"p","bytes":[-1]})",
       "invalid value: integer `-1`, expected u8"},
      {R"({"type":"send_bytes","port":"p","bytes":[1.5]})",
       "invalid type: floating point `1.5`, expected u8"},
      {R"(["send","p"])", "invalid length 1, expected 2 fields after the tag `send`"},
      {R"(["send","p","x","y"])", "invalid length 3, expected 2 fields after the tag `send`"},
      {R"(["list_ports",1])", "invalid length 1, expected 0 fields after the tag `list_ports`"},
      {R"(["subscribe"])", "invalid length 0, expected 1 field after the tag `subscribe`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto msg = client_msg_from_json(c.text);
    // Must hold before `error()` is read, as an accepted message has none.
    ASSERT_FALSE(msg);
    EXPECT_EQ(msg.error().text, c.message);
  }
}

TEST(ClientMsgTest, RefusesDeepNestingWithoutExhaustingTheStack) {
  // The member "x" is one the reader ignores, yet its nesting still counts. The text before the
  // brackets is 25 bytes long and the object is level 1, so the 127th bracket, at column 25 + 127
  // = 152, opens level 128 and is refused.
  const std::string deep =
      R"({"type":"list_ports","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto msg = client_msg_from_json(deep);
  ASSERT_FALSE(msg);
  EXPECT_EQ(msg.error().text, "recursion limit exceeded at line 1 column 152");

  // 127 levels, the request's own object counting as the first, are fine.
  const std::string allowed =
      R"({"type":"list_ports","x":)" + std::string(126, '[') + std::string(126, ']') + "}";
  EXPECT_TRUE(client_msg_from_json(allowed));
}

}  // namespace
}  // namespace vellox::ws_server
