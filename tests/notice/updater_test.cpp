/*
 * Runs the update check and the installer against a local HTTPS server, with real minisign
 * signatures. Tests script a manifest at /latest.json and a program at /program, call the code
 * with settings that point there, and compare the answer, the reported events and what is left in
 * the program's directory. The server and the keys are shared by the whole suite, so a scripted
 * reply stays in force until something replaces it, while the program file and its directory are
 * new for each test. The last tests go through the facility layer, where a fake shell records
 * emitted events and a promise carries the answer back.
 */
#include "notice/updater.hpp"

#include "notice/updater_facility.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/unique_fd.hpp"
#include "notice/minisign.hpp"
#include "shell/facility_table.hpp"
#include "shell/shell_config.hpp"
#include "test_support.hpp"
#include "tls_test_server.hpp"

namespace vellox::notice {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::read_file;
using testing::Reply;
using testing::run_program;
using testing::TempDir;
using testing::TlsTestServer;
using testing::write_file;

// Used both in the settings and as the key in the manifests, so that a release offered by offer()
// is one for this platform.
constexpr const char* kPlatform = "linux-x86_64";
const std::string kOldProgram = "#!/bin/sh\necho old program\n";

// The encoded length that libsodium reports includes a terminating NUL: 3 bytes need 4 characters
// plus the NUL, so the buffer holds 5 and the last is dropped. The ORIGINAL variant is the
// standard alphabet with padding.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

// The two kinds of minisign signature: Prehashed signs a BLAKE2b hash of the file, Legacy signs
// the file's bytes themselves. The installer has to accept both.
enum class Form { Prehashed, Legacy };

// One HTTPS server and two minisign key pairs, made once for the suite.
class UpdaterTest : public ::testing::Test {
 protected:
  // Key generation runs inside the key directory, so the relative names land there. The -W option
  // makes secret keys without a password; otherwise minisign would stop to ask for one, here and
  // at each signature.
  static void SetUpTestSuite() {
    server_ = std::make_unique<TlsTestServer>();
    keys_ = std::make_unique<TempDir>();
    // Only the public half of "trusted" goes into settings(). The "other" pair is just as valid,
    // which lets a test offer a correct signature made by the wrong key.
    for (const char* name : {"trusted", "other"}) {
      ASSERT_EQ(run_program({"minisign", "-G", "-W", "-p", std::string(name) + ".pub", "-s",
                             std::string(name) + ".sec"},
                            keys_->path()),
                0);
    }
  }
  // The objects are static, so without this the server would run on until the statics are
  // destroyed at program exit.
  static void TearDownTestSuite() {
    server_.reset();
    keys_.reset();
  }

  // Mode 0751 differs from what a new file commonly gets, such as 0644, 0600 or 0755, so a
  // replacement that failed to carry over the old permission bits would show.
  void SetUp() override {
    program_ = dir_.path() / "vellox";
    write_file(program_, kOldProgram);
    ::chmod(program_.c_str(), 0751);
  }

  // Builds a fresh copy on each call, so a test can change one field without affecting others. The
  // public key is the Base64 of the whole .pub file, its comment line included, not just of the
  // key line. Without the extra CA file the server's throwaway certificate would not be accepted.
  UpdaterSettings settings() const {
    UpdaterSettings s;
    s.endpoint = server_->url("/latest.json");
    s.pubkey = base64(read_file(keys_->path() / "trusted.pub"));
    s.extra_ca_file = server_->ca_file().string();
    s.current_version = "1.0.5";
    s.platform = kPlatform;
    s.program_file = program_;
    return s;
  }

  // The Base64 of the minisign signature file of `content`, made with key `key`.
  std::string sign(const std::string& content, const std::string& key, Form form) const {
    // Both scratch files lie in the program's directory and have to be gone before returning,
    // because tests count the entries there to find leftovers.
    auto file = dir_.path() / "to-sign";
    write_file(file, content);
    // The -t text becomes the trusted comment of the signature. Another test searches for exactly
    // this text in order to alter it, so the two must be changed together.
    std::vector<std::string> argv = {"minisign", "-S",
                                     "-s",       (keys_->path() / (key + ".sec")).string(),
                                     "-m",       file.string(),
                                     "-x",       (dir_.path() / "sig").string(),
                                     "-t",       "vellox test build"};
    if (form == Form::Legacy) argv.push_back("-l");
    // ASSERT_EQ cannot be used here: it returns without a value, and this function returns a
    // string.
    EXPECT_EQ(run_program(argv, dir_.path()), 0);
    std::string signature = read_file(dir_.path() / "sig");
    std::filesystem::remove(file);
    std::filesystem::remove(dir_.path() / "sig");
    return base64(signature);
  }

  // Serves a manifest offering `version` for this platform at /program.
  void offer(const std::string& version, const std::string& signature) const {
    // Neither the version nor the signature is checked here, so tests can also offer old versions
    // and wrong signatures. The url is absolute and names the same server.
    json manifest = {
        {"version", version},
        {"notes", "Faster plots."},
        {"pub_date", "2025-03-01T10:00:00Z"},
        {"platforms",
         {{kPlatform, {{"url", server_->url("/program")}, {"signature", signature}}}}}};
    server_->set("/latest.json", Reply{200, manifest.dump()});
  }

  // Checks content, permission bits and neighbours. The mask 07777 strips the file type from
  // st_mode. The directory iterator skips the dot entries, so a count of 1 means the program alone
  // and a forgotten temporary file would make it 2.
  void expect_program_untouched() const {
    EXPECT_EQ(read_file(program_), kOldProgram);
    struct stat info {};
    ASSERT_EQ(::stat(program_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
        << "only the program file may remain";
  }

  static std::unique_ptr<TlsTestServer> server_;
  static std::unique_ptr<TempDir> keys_;
  // Not static: a new fixture object is made for each test, so leftovers of one test cannot reach
  // the next.
  TempDir dir_;
  std::filesystem::path program_;
};

std::unique_ptr<TlsTestServer> UpdaterTest::server_;
std::unique_ptr<TempDir> UpdaterTest::keys_;

TEST_F(UpdaterTest, CheckOffersOnlyANewerVersionForThisPlatform) {
  struct Case {
    const char* version;
    bool offered;
  };
  // The installed version is 1.0.5. A pre-release ranks below its release, so 1.0.5-rc.1 is older,
  // yet 2.0.0-beta.1 is still newer than 1.0.5 and is offered. Build metadata does not count in
  // the order, which makes 1.0.5+build.2 equal and not an update. A leading v is accepted and
  // handed back unchanged.
  const Case cases[] = {
      {"1.0.6", true},  {"1.1.0", true},  {"2.0.0-beta.1", true},
      {"v1.0.6", true}, {"1.0.5", false}, {"1.0.5-rc.1", false},
      {"1.0.4", false}, {"0.9.9", false}, {"1.0.5+build.2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The check reports an offer without verifying its signature; that is left to the install, so
    // any text will do here.
    offer(c.version, "unused");
    auto answer = check_for_update(settings());
    // There are three outcomes to tell apart: an error, a JSON null for no update, and an object
    // describing the update. A version that is not newer must give null and not an error.
    ASSERT_TRUE(answer) << answer.error().text;
    if (c.offered) {
      EXPECT_EQ(*answer, (json{{"version", c.version},
                               {"currentVersion", "1.0.5"},
                               {"date", "2025-03-01T10:00:00Z"},
                               {"body", "Faster plots."}}));
    } else {
      EXPECT_TRUE(answer->is_null());
    }
  }

  // Version 9.0.0 is far above 1.0.5, so only the missing entry for this platform can explain a
  // null answer.
  server_->set("/latest.json",
               Reply{200, json{{"version", "9.0.0"},
                               {"platforms",
                                {{"windows-x86_64", {{"url", "https://x/"}, {"signature", "s"}}}}}}
                              .dump()});
  auto elsewhere = check_for_update(settings());
  ASSERT_TRUE(elsewhere);
  EXPECT_TRUE(elsewhere->is_null()) << "a release for other platforms only is no update here";

  // The manifest has neither notes nor pub_date. Both are optional: the check still succeeds and
  // the fields read as null.
  server_->set(
      "/latest.json",
      Reply{200, json{{"version", "9.0.0"},
                      {"platforms", {{kPlatform, {{"url", "https://x/"}, {"signature", "s"}}}}}}
                     .dump()});
  auto bare = check_for_update(settings());
  ASSERT_TRUE(bare);
  EXPECT_EQ((*bare)["date"], nullptr);
  EXPECT_EQ((*bare)["body"], nullptr);
}

TEST_F(UpdaterTest, CheckFailsWhenTheManifestCannotBeHadOrRead) {
  struct Case {
    const char* name;
    Reply reply;
    const char* text_start;
  };
  // The 500 reply carries valid JSON, so its text shows that the status is looked at before the
  // body. In the last case the faulty entry is for x and not for this platform: every entry must
  // be complete, or the whole manifest is refused.
  const Case cases[] = {
      {"server error", Reply{500, "{}"}, "update check failed: the server answered 500"},
      {"not json", Reply{200, "<html>"}, "update manifest is not valid JSON"},
      {"no version", Reply{200, R"({"platforms":{}})"}, "update manifest has no `version`"},
      {"bad version", Reply{200, R"({"version":"one","platforms":{}})"},
       "update manifest: `one` is not a version"},
      {"no platforms", Reply{200, R"({"version":"1.0.6"})"},
       "update manifest has no `platforms` object"},
      {"entry without signature",
       Reply{200, R"({"version":"1.0.6","platforms":{"x":{"url":"u"}}})"},
       "update manifest: the entry of x needs `url` and `signature`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->set("/latest.json", c.reply);
    auto answer = check_for_update(settings());
    ASSERT_FALSE(answer);
    // Only the start is compared, so the message may go on with details, for instance from the
    // JSON parser.
    EXPECT_TRUE(answer.error().text.starts_with(c.text_start)) << answer.error().text;
  }
}

TEST_F(UpdaterTest, CheckRefusesAServerOutsideTheTrustedAuthorities) {
  offer("1.0.6", "unused");
  auto s = settings();
  // The server and its manifest are as good as in the other tests; only the trust in its authority
  // is taken away, so the failure comes from the certificate.
  s.extra_ca_file.reset();
  auto answer = check_for_update(s);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().text.starts_with("update check failed: ")) << answer.error().text;

  // Taken anew, because the settings above have lost their extra authority.
  s = settings();
  s.endpoint = "http://127.0.0.1:1/latest.json";
  EXPECT_FALSE(check_for_update(s)) << "plain http is never spoken";
}

TEST_F(UpdaterTest, InstallsASignedUpdateInPlaceWithProgress) {
  for (Form form : {Form::Prehashed, Form::Legacy}) {
    SCOPED_TRACE(form == Form::Prehashed ? "prehashed" : "legacy");
    // The first round has replaced the program, so the second needs the old one back to prove that
    // it installs anything.
    write_file(program_, kOldProgram);
    std::string next(200'000, 'x');
    // The script line adds 27 bytes, for 200,027 in all. That is more than three pieces of 64 KiB
    // (196,608 bytes), so the body goes out in several pieces.
    next.insert(0, "#!/bin/sh\necho new program\n");
    server_->set("/program", Reply{200, next});
    offer("1.0.6", sign(next, "trusted", form));

    std::vector<json> events;
    auto installed =
        download_and_install_update(settings(), [&](const json& e) { events.push_back(e); });
    ASSERT_TRUE(installed) << installed.error().text;

    EXPECT_EQ(read_file(program_), next);
    struct stat info {};
    ASSERT_EQ(::stat(program_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u) << "the permission bits are kept";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

    // The least that can be reported is Started, one Progress and Finished. How many Progress
    // events come depends on timing, so only their order and their sum are checked.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(),
              (json{{"event", "Started"}, {"data", {{"contentLength", next.size()}}}}));
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
    std::size_t received = 0;
    // Runs over everything between the first and the last event. Each chunkLength is the amount
    // since the previous report and not a running total, so the sum has to equal the file size.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      ASSERT_EQ(events[i]["event"], "Progress");
      received += events[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, next.size());
    ::chmod(program_.c_str(), 0751);
  }
}

TEST_F(UpdaterTest, RefusesAnythingNotSignedByTheTrustedKeyAndChangesNothing) {
  const std::string next = "#!/bin/sh\necho new program\n";
  const std::string good = sign(next, "trusted", Form::Prehashed);
  // The same signature with its trusted comment changed.
  std::vector<unsigned char> raw(good.size());
  size_t length = 0;
  // The decoded bytes are fewer than the Base64 characters, so a buffer of the encoded size is
  // large enough; length receives the true count. With a null end pointer, libsodium also fails
  // when characters are left over.
  ASSERT_EQ(sodium_base642bin(raw.data(), raw.size(), good.data(), good.size(), nullptr, &length,
                              nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  std::string file(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
  auto at = file.find("vellox test build");
  ASSERT_NE(at, std::string::npos);
  // Same length, other letters. The signature over the program still fits, but minisign signs the
  // trusted comment too, together with that first signature, and this second signature no longer
  // matches.
  file.replace(at, 6, "VELLOX");
  const std::string altered_comment = base64(file);

  struct Case {
    const char* name;
    Reply download;
    std::string signature;
    const char* text_start;
  };
  // Two cases look alike but are caught in different places. The download cut short announces 27
  // bytes and sends 13, so the transfer itself fails. The truncated file announces its real 26
  // bytes and arrives complete, so only the signature check can notice it.
  const Case cases[] = {
      {"signature of other bytes", Reply{200, next}, sign(next + "!", "trusted", Form::Prehashed),
       "the update's signature does not match the downloaded file"},
      {"legacy signature of other bytes", Reply{200, next}, sign("other", "trusted", Form::Legacy),
       "the update's signature does not match the downloaded file"},
      {"another key", Reply{200, next}, sign(next, "other", Form::Prehashed),
       "the update was signed with key "},
      {"altered trusted comment", Reply{200, next}, altered_comment,
       "the update signature's trusted comment has been altered"},
      {"download cut short", Reply{200, next, {}, next.size() / 2}, good,
       "update download failed: "},
      {"truncated file served whole", Reply{200, next.substr(0, next.size() - 1)}, good,
       "the update's signature does not match the downloaded file"},
      {"download missing", Reply{404, "gone"}, good,
       "update download failed: the server answered 404"},
      {"no signature", Reply{200, next}, "", "the update signature is not a minisign signature"},
      {"garbage signature", Reply{200, next}, base64("untrusted comment: x\nAAAA\n"),
       "the update signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->set("/program", c.download);
    offer("1.0.6", c.signature);
    auto installed = download_and_install_update(settings(), [](const json&) {});
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().text.starts_with(c.text_start)) << installed.error().text;
    // Checked after each case, so that a leftover file is blamed on the case that made it.
    expect_program_untouched();
  }
}

TEST_F(UpdaterTest, AWrongKeyIsNamedByBothKeyIds) {
  // The expected ids are read from the generated key files, since the keys differ from run to run.
  // The key directory is a static member, so the lambda needs no capture.
  auto printed_id = [](const std::string& name) {
    std::string pub = read_file(keys_->path() / (name + ".pub"));
    std::string first_line = pub.substr(0, pub.find('\n'));
    // The key file's comment ends with the id, space-padded where ours is zero-padded.
    std::string id = first_line.substr(first_line.size() - 16);
    std::replace(id.begin(), id.end(), ' ', '0');
    return id;
  };
  const std::string next = "new";
  server_->set("/program", Reply{200, next});
  // A legacy signature here and a prehashed one in the previous test cover the key id check for
  // both forms.
  offer("1.0.6", sign(next, "other", Form::Legacy));
  auto installed = download_and_install_update(settings(), [](const json&) {});
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().text, "the update was signed with key " + printed_id("other") +
                                        ", not with the trusted key " + printed_id("trusted"));
  expect_program_untouched();
}

TEST_F(UpdaterTest, InstallNeedsAValidKeyAndTheVersionThatWasOffered) {
  const std::string next = "new";
  server_->set("/program", Reply{200, next});
  offer("1.0.7", sign(next, "trusted", Form::Prehashed));

  auto s = settings();
  // The outer Base64 is valid and decodes to two lines like those of a key file; it is the second
  // line that cannot be decoded, so the failure arises inside the key parser.
  s.pubkey = base64("untrusted comment: minisign public key 0\nnot-base64!\n");
  auto broken_key = download_and_install_update(s, [](const json&) {});
  ASSERT_FALSE(broken_key);
  EXPECT_EQ(broken_key.error().text, "the update public key is not a minisign Ed25519 key");

  // The last argument is the version the user agreed to. The manifest is fetched again at install
  // time and may have moved on; 1.0.7 is correctly signed here, yet it is refused because 1.0.6
  // was asked for.
  auto moved_on = download_and_install_update(
      settings(), [](const json&) {}, "1.0.6");
  ASSERT_FALSE(moved_on);
  EXPECT_EQ(moved_on.error().text,
            "the update server now offers 1.0.7 instead of 1.0.6; check again");

  // The signature is good, so the version alone is the reason for refusing. Where the check
  // answers null for this, the install reports an error.
  offer("1.0.5", sign(next, "trusted", Form::Prehashed));
  auto nothing_newer = download_and_install_update(settings(), [](const json&) {});
  ASSERT_FALSE(nothing_newer);
  EXPECT_EQ(nothing_newer.error().text, "no update is offered for this platform");
  expect_program_untouched();
}

// A manifest offering 1.0.6 whose text is padded with spaces to exactly `size` bytes.
std::string padded_manifest(const std::string& program_url, std::size_t size) {
  std::string text = json{{"version", "1.0.6"},
                          {"platforms", {{kPlatform, {{"url", program_url}, {"signature", "s"}}}}}}
                         .dump();
  // JSON allows white space before the value, so the padded text still parses. The size must not
  // be below that of the bare text: the unsigned difference would wrap round and insert would
  // throw.
  text.insert(0, size - text.size(), ' ');
  return text;
}

TEST_F(UpdaterTest, RefusesAManifestBeyondItsLimitWithoutReadingItWhole) {
  using testing::Announce;
  const std::string too_large = "update check failed: the update manifest is larger than 1 MiB";
  struct Case {
    const char* name;
    Reply reply;
  };
  // An announced size can be refused from the header alone, while an unannounced one has to be
  // counted as it arrives. The exact error text shows that the limit, and not the JSON parser,
  // stopped each of them.
  const Case cases[] = {
      {"announced one byte over", Reply::filler(kMaxManifestBytes + 1, Announce::Length)},
      {"unannounced one byte over", Reply::filler(kMaxManifestBytes + 1, Announce::Nothing)},
      {"a gigabyte unannounced", Reply::filler(uint64_t{1} << 30, Announce::Nothing)},
      {"a gigabyte announced", Reply::filler(uint64_t{1} << 30, Announce::Length)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->set("/latest.json", c.reply);
    auto answer = check_for_update(settings());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, too_large);
  }

  // The other side of the boundary: a body of exactly the limit must pass both ways, which catches
  // a comparison that is off by one.
  for (Announce announce : {Announce::Length, Announce::Nothing}) {
    Reply at_limit{200, padded_manifest(server_->url("/program"), kMaxManifestBytes)};
    at_limit.announce = announce;
    server_->set("/latest.json", at_limit);
    auto answer = check_for_update(settings());
    ASSERT_TRUE(answer) << "a manifest of exactly the limit is read: " << answer.error().text;
    EXPECT_EQ((*answer)["version"], "1.0.6");
  }
}

TEST_F(UpdaterTest, TheManifestDeadlineCoversTheWholeBody) {
  // Each piece comes well within any stall limit; the whole body takes about 3 s.
  Reply trickle{200, padded_manifest(server_->url("/program"), 10 * 64 * 1024)};
  // Ten pieces have nine pauses between them, so the last piece comes after 2.7 s at the earliest.
  // The manifest is valid and below the size limit, so only the 1 s deadline can make this check
  // fail.
  trickle.pause_between_pieces = 300ms;
  server_->set("/latest.json", trickle);
  auto s = settings();
  s.manifest_deadline = 1s;
  auto answer = check_for_update(s);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().text.starts_with("update check failed: ")) << answer.error().text;
  // Leaving out the first letter matches both "Timeout" and "timeout".
  EXPECT_NE(answer.error().text.find("imeout"), std::string::npos) << answer.error().text;
}

TEST_F(UpdaterTest, RefusesAProgramBeyondItsLimitAndLeavesNothingBehind) {
  using testing::Announce;
  constexpr uint64_t kLimit = 256 * 1024;
  struct Case {
    const char* name;
    Reply download;
    uint64_t limit;
    const char* text;
    bool started;  // whether the download began before it was refused
  };
  // The announced sizes are refused before any event is sent. The unannounced one reports Started
  // first, since its size shows only while it is read. The shift is done in 64 bits because 2 <<
  // 30 does not fit a 32-bit int.
  const Case cases[] = {
      {"announced one byte over", Reply::filler(kLimit + 1, Announce::Length), kLimit,
       "update download failed: the update is larger than 256 KiB", false},
      {"unannounced one byte over", Reply::filler(kLimit + 1, Announce::Nothing), kLimit,
       "update download failed: the update is larger than 256 KiB", true},
      {"two gigabytes announced, at the built-in limit",
       Reply::filler(uint64_t{2} << 30, Announce::Length), kMaxPackageBytes,
       "update download failed: the update is larger than 512 MiB", false},
  };
  // This signature belongs to none of the downloads. The size error has to come first, or the text
  // would speak of the signature instead.
  offer("1.0.6", sign("unused", "trusted", Form::Prehashed));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->set("/program", c.download);
    auto s = settings();
    s.max_package_bytes = c.limit;
    std::vector<json> events;
    auto installed = download_and_install_update(s, [&](const json& e) { events.push_back(e); });
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, c.text);
    EXPECT_EQ(!events.empty(), c.started);
    for (const auto& e : events) EXPECT_NE(e["event"], "Finished");
    expect_program_untouched();
  }

  std::string at_limit(kLimit, 'x');
  // Replaces ten characters by ten, which keeps the size at exactly the limit.
  at_limit.replace(0, 10, "#!/bin/sh\n");
  Reply unannounced{200, at_limit};
  unannounced.announce = Announce::Nothing;
  server_->set("/program", unannounced);
  offer("1.0.6", sign(at_limit, "trusted", Form::Prehashed));
  auto s = settings();
  s.max_package_bytes = kLimit;
  auto installed = download_and_install_update(s, [](const json&) {});
  ASSERT_TRUE(installed) << "a program of exactly the limit installs: " << installed.error().text;
  EXPECT_EQ(read_file(program_), at_limit);
}

TEST_F(UpdaterTest, StreamsTheProgramToAFileBesideItAndReportsProgressAFewTimesASecond) {
  std::string next(4 << 20, 'y');
  next.replace(0, 10, "#!/bin/sh\n");
  Reply slow{200, next};
  slow.pause_between_pieces = 5ms;  // 64 pieces of 64 KiB
  server_->set("/program", slow);
  offer("1.0.6", sign(next, "trusted", Form::Prehashed));

  struct Seen {
    uint64_t received;
    uintmax_t staged_bytes;  // the largest temporary file beside the program
    bool program_unchanged;
  };
  // Filled by the callback while the install is running and examined afterwards, so each entry is
  // a snapshot of the disk at one Progress event.
  std::vector<Seen> seen;
  std::size_t progress_events = 0;
  uint64_t received = 0;
  auto on_event = [&](const json& e) {
    // Started carries no chunkLength. Finished must stay out as well, since the snapshots are
    // about the time before the program is replaced.
    if (e["event"] != "Progress") return;
    ++progress_events;
    received += e["data"]["chunkLength"].get<uint64_t>();
    uintmax_t staged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().starts_with(".vellox.update-")) {
        staged = std::max(staged, entry.file_size());
      }
    }
    seen.push_back({received, staged, read_file(program_) == kOldProgram});
  };
  auto started = std::chrono::steady_clock::now();
  auto installed = download_and_install_update(settings(), on_event);
  auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(installed) << installed.error().text;

  EXPECT_EQ(received, next.size());
  // The quotient is the number of whole intervals that passed, and the 2 allows for reports at the
  // edges, such as the one for the remaining bytes. If three intervals went by, up to five events
  // are accepted. The measured time also covers the manifest request, which only makes the bound
  // looser.
  EXPECT_LE(progress_events, 2 + static_cast<std::size_t>(elapsed / kProgressInterval))
      << "one event per 64 KiB piece would be 64";
  for (const auto& s : seen) {
    // The callback adds the reported chunk before it looks at the disk, so bytes have to be
    // written before they are reported; reporting first would leave the file behind the count.
    EXPECT_GE(s.staged_bytes, s.received) << "what was received is on disk beside the program";
    EXPECT_TRUE(s.program_unchanged) << "the program is replaced only after the check";
  }
  EXPECT_EQ(read_file(program_), next);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// What a download that was killed left beside the program goes at the next
// download; the file of a download still running in another process stays, as
// do files of other names and links.
TEST_F(UpdaterTest, ADownloadRemovesWhatKilledDownloadsLeftButNotOneStillRunning) {
  // A second directory for the target of the link, so that following the link instead of leaving
  // it alone would do visible damage.
  TempDir outside;
  write_file(outside.path() / "precious", "p");
  // The only entry that should go: the right prefix, six characters after it, a regular file, and
  // no lock held. Each of the others differs from it in one respect.
  write_file(dir_.path() / ".vellox.update-Ab12Cd", "half a program");
  write_file(dir_.path() / ".vellox.update-Ef34", "not a name of ours");
  write_file(dir_.path() / "vellox.update-Gh56Ij", "not a name of ours");
  std::filesystem::create_symlink(outside.path() / "precious",
                                  dir_.path() / ".vellox.update-Link01");
  write_file(dir_.path() / ".vellox.update-Live01", "being written");
  const UniqueFd running(
      ::open((dir_.path() / ".vellox.update-Live01").c_str(), O_RDONLY | O_CLOEXEC));
  // A flock lock belongs to the open file description, so a second open of the same file conflicts
  // with it even within one process. That lets this test stand in for another running download.
  // The lock lasts until the descriptor is closed at the end of the test.
  ASSERT_EQ(::flock(running.get(), LOCK_EX | LOCK_NB), 0);

  const std::string next = "#!/bin/sh\necho next\n";
  server_->set("/program", Reply{200, next});
  offer("1.0.6", sign(next, "trusted", Form::Prehashed));
  auto installed = download_and_install_update(settings(), [](const json&) {});
  ASSERT_TRUE(installed) << installed.error().text;

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    left.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{".vellox.update-Ef34", ".vellox.update-Link01",
                                      ".vellox.update-Live01", "vellox", "vellox.update-Gh56Ij"}));
  EXPECT_EQ(read_file(outside.path() / "precious"), "p");
}

TEST(UpdaterConfigurationTest, TheBuildsEndpointAndKeyAreUsable) {
  // Reads the configuration built into the program and contacts no server, so an endpoint or key
  // that the updater could not use fails here and not at a user's first update.
  auto config = shell::parse_shell_config(shell::embedded_shell_config());
  ASSERT_TRUE(config) << config.error().text;
  ASSERT_EQ(config->updater.endpoints.size(), 1u);
  EXPECT_TRUE(config->updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(config->updater.endpoints[0].ends_with("/latest.json"));
  EXPECT_EQ(config->updater.pubkey.size(), 152u);
  auto key = parse_minisign_public_key(config->updater.pubkey);
  EXPECT_TRUE(key) << key.error().text;
}

// The shell as the facilities see it: records what is sent to a window.
class FakeShell : public shell::ShellServices {
 public:
  core::AppHandle& app() override { return app_; }
  // Locked because events may be emitted from a thread other than the one that reads them through
  // sent().
  void emit_to(std::string_view label, std::string_view event, std::string payload) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({std::string(label), std::string(event), std::move(payload)});
  }
  // There is no context to return a reference to, so a call that unexpectedly asks for one ends
  // the test program at once.
  [[nodiscard]] const shell::Context& context() const override { std::abort(); }
  [[nodiscard]] const shell::UpdaterSettings& updater_settings() const override { return updater_; }
  [[nodiscard]] const std::string& home_dir() const override { return home_; }
  Result<> create_window(const shell::WindowRequest&) override { return Error{"no windows"}; }
  Result<> close_window(std::string_view) override { return Error{"no windows"}; }
  [[nodiscard]] std::vector<std::string> window_labels() const override { return {}; }

  struct Sent {
    std::string window, event, payload;
  };
  // Returns a copy, so the caller can go through the events without holding the lock.
  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  testing::TestApp app_;
  // This is the shell's own settings type, with a list of endpoints and a key, and not the one
  // that settings() fills.
  shell::UpdaterSettings updater_{{"https://127.0.0.1:1/latest.json"}, "key"};
  std::string home_ = "/nonexistent";
  mutable std::mutex mutex_;
  std::vector<Sent> sent_;  // guarded by mutex_
};

// A facility call from window "main" whose answer can be awaited.
struct PendingCall {
  // Shared with the responder's callback, which keeps the promise alive for as long as it may
  // still answer. It must be declared before the call, because members are initialised in that
  // order and the call's initialiser copies this pointer.
  std::shared_ptr<std::promise<core::Answer>> promise =
      std::make_shared<std::promise<core::Answer>>();
  shell::FacilityCall call;

  // The shell is kept by address and must outlive the call. The promise takes one value, so
  // answering the same call twice would throw.
  PendingCall(FakeShell& shell, std::string identifier, json args)
      : call{std::move(identifier),
             std::move(args),
             "main",
             {},
             &shell,
             core::Responder([p = promise](core::Answer a) { p->set_value(std::move(a)); })} {}

  // To be called once for each pending call, since a promise hands out its future only once.
  core::Answer wait() {
    auto future = promise->get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  }
};

TEST_F(UpdaterTest, FacilityAnswersTheCheckAndStreamsInstallEventsOnTheCallersChannel) {
  FakeShell shell;
  const std::string next = "#!/bin/sh\necho new program\n";
  server_->set("/program", Reply{200, next});
  offer("1.0.6", sign(next, "trusted", Form::Prehashed));

  PendingCall check(shell, "plugin:updater|check", json::object());
  // The settings are passed in directly, which lets the facility code run against the test server
  // instead of the shell's configured endpoint.
  answer_update_check(check.call, settings());
  auto found = check.wait();
  ASSERT_TRUE(found) << found.error().text;
  EXPECT_EQ(json::parse(*found), (json{{"version", "1.0.6"},
                                       {"currentVersion", "1.0.5"},
                                       {"date", "2025-03-01T10:00:00Z"},
                                       {"body", "Faster plots."}}));

  // The channel number 7 decides the event name checked below, and the version has to match the
  // one offered or the install is refused.
  PendingCall install(shell, "plugin:updater|download_and_install",
                      {{"onEvent", 7u}, {"version", "1.0.6"}});
  answer_download_and_install(install.call, settings());
  auto installed = install.wait();
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(*installed, "null");
  EXPECT_EQ(read_file(program_), next);

  // Read only after the answer has arrived. Finding Finished last also shows that the events are
  // sent before the call is answered.
  auto sent = shell.sent();
  ASSERT_GE(sent.size(), 3u);
  for (const auto& s : sent) {
    EXPECT_EQ(s.window, "main");
    EXPECT_EQ(s.event, shell::channel_event_name(7));
  }
  EXPECT_EQ(sent.front().payload,
            json({{"event", "Started"}, {"data", {{"contentLength", next.size()}}}}).dump());
  EXPECT_EQ(sent.back().payload, R"({"event":"Finished"})");
}

TEST_F(UpdaterTest, FacilityRejectsBadArgumentsAndAnUnknownProgramFile) {
  FakeShell shell;
  struct Case {
    const char* name;
    json args;
    const char* text;
  };
  // An absent version is allowed, as the install at the end of this test shows, but one of the
  // wrong type is refused and not ignored. No manifest is scripted, because arguments are checked
  // before anything is fetched.
  const Case cases[] = {
      {"no channel", json::object(),
       "invalid args `onEvent` for command `download_and_install`: expected a channel"},
      {"version not a text",
       {{"onEvent", 1u}, {"version", 6}},
       "invalid args `version` for command `download_and_install`: expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PendingCall install(shell, "plugin:updater|download_and_install", c.args);
    answer_download_and_install(install.call, settings());
    auto answer = install.wait();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, c.text);
  }

  // This test program never recorded a program file of its own, so nothing may be replaced.
  PendingCall install(shell, "plugin:updater|download_and_install", {{"onEvent", 1u}});
  // Unlike the calls above, this entry point takes no settings and so has to find the program file
  // by itself.
  updater_download_and_install(install.call);
  auto answer = install.wait();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, "the program file is not known");
  expect_program_untouched();
}

}  // namespace
}  // namespace vellox::notice
