// The notice commands as the user interface calls them: through the
// program's command table, with JSON arguments.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <string>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "notice/network_settings.hpp"
#include "tls_test_server.hpp"
#include "vault/vault_state.hpp"

namespace vellox::notice {
namespace {

using testing::Reply;
using testing::TlsTestServer;

// The framework builds a new fixture for each test, so the table and the states start fresh every
// time. The process environment is shared and keeps what a test sets.
class NoticeCommandsTest : public ::testing::Test {
 protected:
  // Runs the command's entry on the calling thread, even one marked `AsTask`, so the answer is
  // there on return. `name` must be in the table, and `args` is passed on by address, so it has to
  // live until the entry returns.
  core::Answer call(std::string_view name, const nlohmann::json& args) {
    const auto* command = table_.find(name);
    EXPECT_TRUE(command);
    app::Call c(name, &args, app_, state_, vault_);
    return command->entry(c);
  }

  app::CommandTable table_ = app::build_command_table();
  testing::TestApp app_;
  app::AppState state_;
  vault::VaultState vault_;
};

TEST_F(NoticeCommandsTest, GetNoticeRunsAsATaskAndUsesTheEnvironmentsEndpoint) {
  // The environment is read once per process, so every run in this process uses one server.
  static TlsTestServer server;
  // The maximum equals the version that `TestApp` reports, so the notice just fits the inclusive
  // window. The bound itself does not appear in the answer.
  server.set("/v1/notice", Reply{200, R"({"id":"x","severity":"critical","title":"T","body":"B",)"
                                      R"("confirm_label":"OK","max_version":"1.0.5"})"});
  ::setenv("VELLOX_NOTICE_ENDPOINT", server.url("/v1/notice").c_str(), 1);
  ::setenv("VELLOX_CA_BUNDLE", server.ca_file().c_str(), 1);

  ASSERT_TRUE(table_.find("get_notice"));
  EXPECT_EQ(table_.find("get_notice")->runs, app::Runs::AsTask);
  auto answer = call("get_notice", nlohmann::json::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, R"({"id":"x","severity":"critical","title":"T","body":"B","url":null,)"
                     R"("link_label":null,"confirm_label":"OK"})");

  // The same route now gives 204, so the second call must ask the server again. Having no notice
  // is a success with the JSON text null, not an error.
  server.set("/v1/notice", Reply{204, ""});
  answer = call("get_notice", nlohmann::json::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "null");
}

TEST_F(NoticeCommandsTest, OpenExternalUrlReadsItsArgumentAndRefusesOtherSites) {
  EXPECT_EQ(table_.find("open_external_url")->runs, app::Runs::Synchronously);
  // The message quotes the argument untrimmed, hence the two spaces after the colon in the
  // expected text.
  auto refused = call("open_external_url", {{"url", " https://evil.example "}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text,
            "refusing to open a URL outside pelmu.com:  https://evil.example ");

  // A missing argument fails while the arguments are read, with a message naming both argument and
  // command. Only its beginning is fixed here.
  auto missing = call("open_external_url", nlohmann::json::object());
  ASSERT_FALSE(missing);
  EXPECT_TRUE(
      missing.error().text.starts_with("invalid args `url` for command `open_external_url`"))
      << missing.error().text;
}

TEST(NetworkSettingsTest, EnvironmentReplacesTheBuiltInValues) {
  std::map<std::string, std::string> env;
  // Answers nullptr for an unset name, as `getenv` does, and leaves the process environment alone.
  // `env` is captured by reference, so each assignment below changes what this same lookup sees;
  // the pointers it gave out before are then no longer valid.
  auto lookup = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };

  NetworkSettings built_in = network_settings_from(lookup);
  EXPECT_EQ(built_in.notice_endpoint, kNoticeEndpoint);
  EXPECT_TRUE(built_in.notice_endpoint.starts_with("https://"));
  EXPECT_TRUE(built_in.notice_endpoint.ends_with("/v1/notice"));
  EXPECT_FALSE(built_in.extra_ca_file);

  env = {{"VELLOX_NOTICE_ENDPOINT", "https://127.0.0.1:1/v1/notice"},
         {"VELLOX_CA_BUNDLE", "/tmp/ca.pem"}};
  NetworkSettings replaced = network_settings_from(lookup);
  EXPECT_EQ(replaced.notice_endpoint, "https://127.0.0.1:1/v1/notice");
  EXPECT_EQ(replaced.extra_ca_file, "/tmp/ca.pem");

  // Here the lookup gives pointers to empty strings instead of nullptr, the other form of "not
  // set" that the settings have to accept.
  env = {{"VELLOX_NOTICE_ENDPOINT", ""}, {"VELLOX_CA_BUNDLE", ""}};
  NetworkSettings blank = network_settings_from(lookup);
  EXPECT_EQ(blank.notice_endpoint, kNoticeEndpoint) << "an empty variable counts as unset";
  EXPECT_FALSE(blank.extra_ca_file);
}

}  // namespace
}  // namespace vellox::notice
