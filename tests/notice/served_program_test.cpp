// The notice commands and the updater facility in the real program, driven
// through the browser bridge as the user interface drives them. The program
// runs from a copy in a scratch folder, so that an installed update replaces
// the copy and nothing of the build.

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tls_test_server.hpp"

extern char** environ;

namespace vellox::notice {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::Reply;
using testing::run_program;
using testing::TempDir;
using testing::TlsTestServer;
using testing::write_file;

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

// `vellox --serve` from `program` with `env` added to this process's environment.
class ServedProgram {
 public:
  ServedProgram(const std::filesystem::path& program, const std::vector<std::string>& env) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = {program.string(), "--serve"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      pid_ = -1;
      ::close(out[0]);
      return;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> stream(::fdopen(out[0], "r"), &::fclose);
    char line[512] = {};
    if (stream && std::fgets(line, sizeof line, stream.get())) address_ = line;
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) {
      address_.pop_back();
    }
  }
  ~ServedProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  // "http://127.0.0.1:<port>/?token=<token>", or empty when the program did not start.
  [[nodiscard]] const std::string& address() const { return address_; }

  struct Answer {
    long status = 0;
    std::string body;
  };
  // POST /ipc/<command> from window "main".
  Answer call(const std::string& command, const json& args) const {
    std::string base = address_.substr(0, address_.find("/?token="));
    std::string token = address_.substr(address_.find("token=") + 6);
    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), &curl_easy_cleanup);
    char* escaped = curl_easy_escape(easy.get(), command.data(), static_cast<int>(command.size()));
    std::string url = base + "/ipc/" + escaped;
    curl_free(escaped);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("X-Vellox-Token: " + token).c_str());
    headers = curl_slist_append(headers, "X-Vellox-Window: main");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    std::string body = args.dump();
    Answer answer;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(
        easy.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
          static_cast<std::string*>(user)->append(data, size * count);
          return size * count;
        });
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer.body);
    if (curl_easy_perform(easy.get()) == CURLE_OK) {
      curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    }
    curl_slist_free_all(headers);
    return answer;
  }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

TEST(ServedProgramTest, NoticeAndSignedUpdateThroughTheBridge) {
  TlsTestServer server;
  TempDir dir;
  auto program = dir.path() / "vellox";
  std::filesystem::copy_file(VELLOX_BINARY, program);
  ::chmod(program.c_str(), 0755);
  ASSERT_EQ(run_program({"minisign", "-G", "-W", "-p", "k.pub", "-s", "k.sec"}, dir.path()), 0);

  const std::string next = "#!/bin/sh\necho the next version\n";
  write_file(dir.path() / "next", next);
  ASSERT_EQ(run_program({"minisign", "-S", "-s", "k.sec", "-m", "next", "-x", "next.minisig"},
                        dir.path()),
            0);
  server.set("/program", Reply{200, next});
  server.set("/latest.json",
             Reply{200, json{{"version", "1.1.0"},
                             {"platforms",
                              {{"linux-x86_64",
                                {{"url", server.url("/program")},
                                 {"signature", base64(read_file(dir.path() / "next.minisig"))}}}}}}
                            .dump()});
  server.set("/v1/notice",
             Reply{200, R"({"id":"n","severity":"info","title":" Hi ","body":"","url":"x"})"});

  std::filesystem::create_directory(dir.path() / "home");
  ServedProgram served(program, {"HOME=" + (dir.path() / "home").string(),
                                 "VELLOX_NOTICE_ENDPOINT=" + server.url("/v1/notice"),
                                 "VELLOX_UPDATE_ENDPOINT=" + server.url("/latest.json"),
                                 "VELLOX_UPDATE_PUBKEY=" + base64(read_file(dir.path() / "k.pub")),
                                 "VELLOX_CA_BUNDLE=" + server.ca_file().string()});
  ASSERT_FALSE(served.address().empty()) << "the program did not print its address";

  auto notice = served.call("get_notice", json::object());
  EXPECT_EQ(notice.status, 200);
  EXPECT_EQ(notice.body, R"({"id":"n","severity":"info","title":"Hi","body":"","url":null,)"
                         R"("link_label":null,"confirm_label":null})");

  auto refused = served.call("open_external_url", {{"url", "https://evil.example/"}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, R"("refusing to open a URL outside pelmu.com: https://evil.example/")");

  auto check = served.call("plugin:updater|check", json::object());
  EXPECT_EQ(check.status, 200);
  EXPECT_EQ(check.body, R"({"body":null,"currentVersion":"1.0.5","date":null,"version":"1.1.0"})");

  auto install = served.call("plugin:updater|download_and_install", {{"onEvent", 1}});
  EXPECT_EQ(install.status, 200) << install.body;
  EXPECT_EQ(install.body, "null");
  EXPECT_EQ(read_file(program), next) << "the program's own file was replaced";
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

}  // namespace
}  // namespace vellox::notice
