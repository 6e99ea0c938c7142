// The notice commands and the updater facility in the real program, driven
// through the browser bridge as the user interface drives them. The program
// runs from a copy in a scratch folder, so that an installed update replaces
// the copy and nothing of the build.

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "core/unique_fd.hpp"
#include "support/served_program.hpp"
#include "test_support.hpp"
#include "tls_test_server.hpp"

namespace vellox::notice {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::Reply;
using testing::run_program;
using testing::TempDir;
using testing::TlsTestServer;
using testing::write_file;
using vellox::testing::ServedProgram;

// The length that libsodium gives includes a terminating NUL, which `pop_back` removes: 3 bytes
// need a buffer of 5 and leave 4 characters.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

// A status of 0 means that the transfer failed and no complete HTTP answer came.
struct Answer {
  long status = 0;
  std::string body;
};

// POST /ipc/<command> from window "main".
Answer call(const ServedProgram& served, const std::string& command, const json& args) {
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), &curl_easy_cleanup);
  // Command names such as "plugin:updater|check" hold characters that are not plain in a URL path;
  // this one becomes "plugin%3Aupdater%7Ccheck". The escaped text is curl's own memory, so it is
  // copied into the URL before it is freed.
  char* escaped = curl_easy_escape(easy.get(), command.data(), static_cast<int>(command.size()));
  std::string url = served.base() + "/ipc/" + escaped;
  curl_free(escaped);
  curl_slist* headers = nullptr;
  // curl copies each header string, so temporaries will do here. The list itself is not copied and
  // must stay until the transfer is over.
  headers = curl_slist_append(headers, ("X-Vellox-Token: " + served.token()).c_str());
  headers = curl_slist_append(headers, "X-Vellox-Window: main");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  // curl keeps only a pointer to the POST data, so this string has to outlive the transfer.
  std::string body = args.dump();
  Answer answer;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());
  // Generous because the install command downloads and replaces the program before it answers.
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 60L);
  // The plus sign turns the lambda into a plain function pointer, which a variadic C function
  // needs. Returning less than it was given would make curl abort the transfer.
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

// Keys, signature and replies have to be ready first, because the program gets its key and
// endpoints through the environment at its start. The server is declared before the program and is
// therefore destroyed after it.
TEST(ServedProgramTest, NoticeAndSignedUpdateThroughTheBridge) {
  TlsTestServer server;
  TempDir dir;
  auto program = dir.path() / "vellox";
  std::filesystem::copy_file(VELLOX_BINARY, program);
  ::chmod(program.c_str(), 0755);
  // `-W` makes a key without a password, so that signing needs nobody at a terminal.
  ASSERT_EQ(run_program({"minisign", "-G", "-W", "-p", "k.pub", "-s", "k.sec"}, dir.path()), 0);

  // The update need not be a real build: the test only compares the installed bytes with these.
  const std::string next = "#!/bin/sh\necho the next version\n";
  write_file(dir.path() / "next", next);
  ASSERT_EQ(run_program({"minisign", "-S", "-s", "k.sec", "-m", "next", "-x", "next.minisig"},
                        dir.path()),
            0);
  server.set("/program", Reply{200, next});
  // Version 1.1.0 is above the running 1.0.5, so the update is offered. The signature field
  // carries the whole signature file in base64, as the environment below does with the public key
  // file.
  server.set("/latest.json",
             Reply{200, json{{"version", "1.1.0"},
                             {"platforms",
                              {{"linux-x86_64",
                                {{"url", server.url("/program")},
                                 {"signature", base64(read_file(dir.path() / "next.minisig"))}}}}}}
                            .dump()});
  // The title needs trimming and the link is not an allowed one, so the answer shows that cleaning
  // also takes place in the real program.
  server.set("/v1/notice",
             Reply{200, R"({"id":"n","severity":"info","title":" Hi ","body":"","url":"x"})"});

  // A home folder of its own keeps the program away from the files of the user who runs the tests.
  std::filesystem::create_directory(dir.path() / "home");
  ServedProgram served(program, {"HOME=" + (dir.path() / "home").string(),
                                 "VELLOX_NOTICE_ENDPOINT=" + server.url("/v1/notice"),
                                 "VELLOX_UPDATE_ENDPOINT=" + server.url("/latest.json"),
                                 "VELLOX_UPDATE_PUBKEY=" + base64(read_file(dir.path() / "k.pub")),
                                 "VELLOX_CA_BUNDLE=" + server.ca_file().string()});
  ASSERT_FALSE(served.address().empty()) << "the program did not print its address";

  auto notice = call(served, "get_notice", json::object());
  EXPECT_EQ(notice.status, 200);
  EXPECT_EQ(notice.body, R"({"id":"n","severity":"info","title":"Hi","body":"","url":null,)"
                         R"("link_label":null,"confirm_label":null})");

  // An error comes back as status 400 with a JSON string as its body, hence the quotes within the
  // expected text.
  auto refused = call(served, "open_external_url", {{"url", "https://evil.example/"}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, R"("refusing to open a URL outside pelmu.com: https://evil.example/")");

  // The manifest has neither notes nor a date, and both are reported as null instead of being left
  // out.
  auto check = call(served, "plugin:updater|check", json::object());
  EXPECT_EQ(check.status, 200);
  EXPECT_EQ(check.body, R"({"body":null,"currentVersion":"1.0.5","date":null,"version":"1.1.0"})");

  auto install = call(served, "plugin:updater|download_and_install", {{"onEvent", 1}});
  EXPECT_EQ(install.status, 200) << install.body;
  EXPECT_EQ(install.body, "null");
  // Read straight after the call, so the command may answer only when the replacement is complete.
  EXPECT_EQ(read_file(program), next) << "the program's own file was replaced";
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The new file must be as executable as the one it replaced, or the next start would fail.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

// A download killed with the program leaves its temporary file beside it; the
// next start removes it, but not the file of a download that another running
// copy of the program is still writing.
TEST(ServedProgramTest, TheNextStartRemovesWhatAKilledDownloadLeft) {
  TempDir dir;
  auto program = dir.path() / "vellox";
  std::filesystem::copy_file(VELLOX_BINARY, program);
  ::chmod(program.c_str(), 0755);
  // No process holds a lock on this file, which marks it as left over.
  write_file(dir.path() / ".vellox.update-Ab12Cd", "half a program");
  write_file(dir.path() / ".vellox.update-Live01", "being written");
  // Plays the other running copy: the lock, not the name or the age, tells a live download from a
  // leftover. It belongs to this descriptor, which is declared before the program and so stays
  // open until the program is gone.
  const UniqueFd running(
      ::open((dir.path() / ".vellox.update-Live01").c_str(), O_RDONLY | O_CLOEXEC));
  // `LOCK_NB` makes a lock that is already taken fail the test instead of hanging it.
  ASSERT_EQ(::flock(running.get(), LOCK_EX | LOCK_NB), 0);

  std::filesystem::create_directory(dir.path() / "home");
  ServedProgram served(program, {"HOME=" + (dir.path() / "home").string()});
  ASSERT_FALSE(served.address().empty()) << "the program did not print its address";
  // Calls are answered only once the start is done.
  EXPECT_EQ(call(served, "plugin:app|version", json::object()).status, 200);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / ".vellox.update-Ab12Cd"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / ".vellox.update-Live01"));
}

}  // namespace
}  // namespace vellox::notice
