/*
 * Checks how a command call turns its JSON payload into typed arguments, and the exact text of
 * each rejection. A table of cases runs every single-argument reader through one adapter that
 * gives its value as JSON, so one test body can compare values and rejections as text. The later
 * tests go up in steps: payloads built in code, several arguments joined into one result, and a
 * command whose body runs only once its arguments are read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "support/test_app.hpp"
#include "vault/vault_state.hpp"

namespace vellox::app {
namespace {

using nlohmann::json;

// Reads one argument and gives the value as JSON, or the rejection text.
using Reader = std::function<Result<json>(const Call&, std::string_view)>;

// Adapts one of Call's reading methods to the common Reader type. T is deduced from the method
// pointer, so text, numbers and lists fit in the same table although their result types differ.
template <class T>
Reader reader(Result<T> (Call::*read)(std::string_view) const) {
  // Only the method pointer is captured, so the reader can be copied into many cases and used with
  // any call.
  return [read](const Call& call, std::string_view key) -> Result<json> {
    auto value = (call.*read)(key);
    if (!value) return value.error();
    return json(*value);
  };
}

struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  std::string command;
  std::optional<std::string> payload;  // JSON text; nothing for a raw-bytes payload
  Reader read;
  std::string key;
  std::string expected;  // the value's JSON text, or the rejection text

  // GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
  // instead of the raw bytes of the object.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ArgumentTest : public ::testing::TestWithParam<Case> {};

TEST_P(ArgumentTest, ReadsOrRejectsWithTheExactText) {
  const Case& c = GetParam();
  testing::TestApp app;
  AppState state = AppState::create();
  vault::VaultState vault;
  // An empty optional becomes a null pointer below, which means a raw-bytes payload. The JSON text
  // `null` is different: it gives a real pointer to a JSON null, and reading a key from that is
  // rejected as a missing key.
  std::optional<json> payload;
  if (c.payload) payload = json::parse(*c.payload);
  // The call receives a pointer into `payload`, which is declared earlier and therefore outlives
  // it.
  Call call(c.command, payload ? &*payload : nullptr, app, state, vault);
  auto got = c.read(call, c.key);
  // dump() writes compact JSON, so an expected value must be written without spaces, as in
  // [0,255], and an expected text needs its quotation marks and escapes.
  EXPECT_EQ(got ? got->dump() : got.error().text, c.expected);
}

const Reader kText = reader(&Call::text);
const Reader kU8 = reader(&Call::u8);
const Reader kU16 = reader(&Call::u16);
const Reader kU32 = reader(&Call::u32);
// The bytes come out as a JSON array of numbers, not as a string.
const Reader kBytes = reader(&Call::bytes);
const Reader kTexts = reader(&Call::texts);

// The rows pair the last accepted value with the first refused one: 4294967295 is the largest
// 32-bit unsigned number, and 4294967296 is rejected. A key that is present with null is a wrong
// type, not a missing key. The number's spelling matters too: 115200.0 and 96e2 are parsed as
// floating point, so both are refused although their values are whole, and the second is reported
// as 9600.0. Of two equal keys the parser keeps the last, hence "B". One bad element rejects a
// whole list.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentTest,
    ::testing::Values(
        Case{"missing_key", "close_port", "{}", kText, "portName",
             "invalid args `portName` for command `close_port`: command close_port missing "
             "required key portName"},
        Case{"payload_not_an_object", "close_port", "[\"COM1\"]", kText, "portName",
             "invalid args `portName` for command `close_port`: command close_port missing "
             "required key portName"},
        Case{"payload_is_null", "close_port", "null", kText, "portName",
             "invalid args `portName` for command `close_port`: command close_port missing "
             "required key portName"},
        Case{"raw_bytes_payload", "close_port", std::nullopt, kText, "portName",
             "invalid args `portName` for command `close_port`: command close_port expected a "
             "value for key portName but the IPC call used a bytes payload"},
        Case{"text_given_null_is_a_wrong_type", "close_port", R"({"portName":null})", kText,
             "portName",
             "invalid args `portName` for command `close_port`: invalid type: null, expected a "
             "string"},
        Case{"empty_text_is_a_text", "create_session_folder", R"({"parentRelPath":""})", kText,
             "parentRelPath", "\"\""},
        Case{"text_taken_unchanged", "send_data", R"({"data":"  a\u0000b\n "})", kText, "data",
             "\"  a\\u0000b\\n \""},
        Case{"keys_match_exactly", "close_port", R"({"portname":"COM1"})", kText, "portName",
             "invalid args `portName` for command `close_port`: command close_port missing "
             "required key portName"},
        Case{"later_duplicate_key_wins", "close_port", R"({"portName":"A","portName":"B"})", kText,
             "portName", "\"B\""},
        Case{"extra_keys_ignored", "send_data", R"({"portName":"COM1","data":"x","more":1})", kText,
             "data", "\"x\""},
        Case{"u8_out_of_range", "open_port", R"({"dataBits":300})", kU8, "dataBits",
             "invalid args `dataBits` for command `open_port`: invalid value: integer `300`, "
             "expected u8"},
        Case{"u16_out_of_range", "set_ws_port", R"({"port":70000})", kU16, "port",
             "invalid args `port` for command `set_ws_port`: invalid value: integer `70000`, "
             "expected u16"},
        Case{"u16_negative", "set_ws_port", R"({"port":-1})", kU16, "port",
             "invalid args `port` for command `set_ws_port`: invalid value: integer `-1`, "
             "expected u16"},
        Case{"u32_largest", "open_port", R"({"baudRate":4294967295})", kU32, "baudRate",
             "4294967295"},
        Case{"u32_one_too_many", "open_port", R"({"baudRate":4294967296})", kU32, "baudRate",
             "invalid args `baudRate` for command `open_port`: invalid value: integer "
             "`4294967296`, expected u32"},
        Case{"u32_with_fraction_is_a_float", "open_port", R"({"baudRate":115200.0})", kU32,
             "baudRate",
             "invalid args `baudRate` for command `open_port`: invalid type: floating point "
             "`115200.0`, expected u32"},
        Case{"u32_with_exponent_is_a_float", "open_port", R"({"baudRate":96e2})", kU32, "baudRate",
             "invalid args `baudRate` for command `open_port`: invalid type: floating point "
             "`9600.0`, expected u32"},
        Case{"u32_given_text", "open_port", R"({"baudRate":"9600"})", kU32, "baudRate",
             "invalid args `baudRate` for command `open_port`: invalid type: string \"9600\", "
             "expected u32"},
        Case{"u8_given_boolean", "open_port", R"({"stopBits":true})", kU8, "stopBits",
             "invalid args `stopBits` for command `open_port`: invalid type: boolean `true`, "
             "expected u8"},
        Case{"bytes_empty", "send_bytes", R"({"bytes":[]})", kBytes, "bytes", "[]"},
        Case{"bytes_edges", "send_bytes", R"({"bytes":[0,255]})", kBytes, "bytes", "[0,255]"},
        Case{"bytes_element_too_big", "send_bytes", R"({"bytes":[1,256]})", kBytes, "bytes",
             "invalid args `bytes` for command `send_bytes`: invalid value: integer `256`, "
             "expected u8"},
        Case{"bytes_element_negative", "send_bytes", R"({"bytes":[-1]})", kBytes, "bytes",
             "invalid args `bytes` for command `send_bytes`: invalid value: integer `-1`, "
             "expected u8"},
        Case{"bytes_given_text", "send_bytes", R"({"bytes":"0A"})", kBytes, "bytes",
             "invalid args `bytes` for command `send_bytes`: invalid type: string \"0A\", "
             "expected a sequence"},
        Case{"bytes_given_object", "send_bytes", R"({"bytes":{}})", kBytes, "bytes",
             "invalid args `bytes` for command `send_bytes`: invalid type: map, expected a "
             "sequence"},
        Case{"texts_read_in_order", "reorder_macros", R"({"ids":["b","a"]})", kTexts, "ids",
             "[\"b\",\"a\"]"},
        Case{"texts_element_wrong", "reorder_macros", R"({"ids":["a",1]})", kTexts, "ids",
             "invalid args `ids` for command `reorder_macros`: invalid type: integer `1`, "
             "expected a string"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace vellox::app

namespace vellox::app {
namespace {

// Arguments built in code hold non-negative integers as signed values.
TEST(ArgumentBuiltInCodeTest, NonNegativeSignedIntegersAreRead) {
  testing::TestApp app;
  AppState state = AppState::create();
  vault::VaultState vault;
  // A literal 0 is an int, which the JSON library stores as a signed integer, whereas parsing the
  // text 0 gives an unsigned one. A reader that accepted only the unsigned kind would pass the
  // table above and fail here.
  const nlohmann::json payload = {{"port", 0}, {"bytes", {0, 255}}};
  Call call("set_ws_port", &payload, app, state, vault);
  auto port = call.u16("port");
  ASSERT_TRUE(port) << port.error().text;
  EXPECT_EQ(*port, 0);
  auto bytes = call.bytes("bytes");
  ASSERT_TRUE(bytes) << bytes.error().text;
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{0, 255}));
}

// Reading several arguments at once gives every value, or the rejection of
// the first argument in the order given, whatever else is wrong.
TEST(ArgumentsTogetherTest, GiveEveryValueOrTheFirstRejection) {
  testing::TestApp app;
  AppState state = AppState::create();
  vault::VaultState vault;
  const nlohmann::json good = {{"portName", "P"}, {"baudRate", 9600}};
  Call read_good("set_baud_rate", &good, app, state, vault);
  // Both reads are finished before arguments() sees their results; it only joins them, into a
  // tuple in the order given.
  auto args = arguments(read_good.text("portName"), read_good.u32("baudRate"));
  ASSERT_TRUE(args) << args.error().text;
  EXPECT_EQ(*args, std::make_tuple(std::string("P"), uint32_t{9600}));

  // Both arguments are wrong here, portName by its absence and baudRate by its sign, so the text
  // shows which of the two rejections wins.
  const nlohmann::json bad = {{"baudRate", -1}};
  Call read_bad("set_baud_rate", &bad, app, state, vault);
  auto rejected = arguments(read_bad.text("portName"), read_bad.u32("baudRate"));
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().text,
            "invalid args `portName` for command `set_baud_rate`: command set_baud_rate missing "
            "required key portName");
  // Taking the first result from the good call leaves the baud rate as the only failure, which
  // must then come through although it is not first.
  auto second = arguments(read_good.text("portName"), read_bad.u32("baudRate"));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text,
            "invalid args `baudRate` for command `set_baud_rate`: invalid value: integer `-1`, "
            "expected u32");
}

// A command added with its argument keys runs its body with the values read
// in key order; a call whose argument cannot be read is answered with that
// rejection and the body does not run.
TEST(CommandWithArgumentsTest, RunsTheBodyWithTheValuesOrAnswersTheRejection) {
  testing::TestApp app;
  AppState state = AppState::create();
  vault::VaultState vault;
  CommandTable table;
  int runs = 0;
  // The keys line up with the body's parameters after the call itself: portName fills the string
  // and baudRate the 32-bit number. Changing the order of one means changing the other.
  table.add("set_baud_rate", {"portName", "baudRate"},
            [&runs](Call&, std::string port, uint32_t baud) -> Answer {
              ++runs;
              // The braces hold a string and a number, not key and value pairs, so the library
              // builds the array ["P",9600] rather than an object.
              return json_answer({port, baud});
            });
  // Runs the table entry directly, without the dispatcher. The result of find() is used unchecked,
  // so the name must be the one added above.
  const auto answer = [&](const nlohmann::json& payload) {
    Call call("set_baud_rate", &payload, app, state, vault);
    auto got = table.find("set_baud_rate")->entry(call);
    return got ? *got : got.error().text;
  };
  EXPECT_EQ(answer({{"portName", "P"}, {"baudRate", 9600}}), R"(["P",9600])");
  // Both values are unreadable again, and only the first key's rejection is answered.
  EXPECT_EQ(answer({{"portName", 3}, {"baudRate", -1}}),
            "invalid args `portName` for command `set_baud_rate`: invalid type: integer `3`, "
            "expected a string");
  // Only the good call counted; a rejected one never reached the body.
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace vellox::app
