/*
 * Checks for an update and installs it, with both entry points sharing find_offer, which fetches
 * the manifest, parses it and picks the package for this platform. A check only reports the offer
 * as JSON. An install goes on to stream the package into a staged file, verify that file through
 * its descriptor and then put it in place. The transfers run through handlers that return false to
 * stop, and variables captured by reference carry the reason out to the code after https_get.
 */
#include "notice/updater.hpp"

#include <fmt/format.h>

#include <chrono>
#include <optional>

#include "notice/https_client.hpp"
#include "notice/minisign.hpp"
#include "notice/program_file.hpp"
#include "notice/semantic_version.hpp"
#include "notice/signed_file.hpp"
#include "notice/update_manifest.hpp"

namespace vellox::notice {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 30s;
constexpr auto kStallTimeout = 60s;

// The manifest supplies the version and texts to report; the package is the entry already chosen
// for this platform.
struct Offer {
  UpdateManifest manifest;
  UpdatePackage package;
};

// Picks the largest unit that divides evenly, so no limit is rounded: 1048576 gives "1 MiB",
// 1572864 gives "1536 KiB" and 1536 gives "1536 bytes".
std::string size_text(uint64_t bytes) {
  if (bytes % (uint64_t{1} << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
  if (bytes % 1024 == 0) return fmt::format("{} KiB", bytes >> 10);
  return fmt::format("{} bytes", bytes);
}

Error manifest_too_large(const UpdaterSettings& settings) {
  return Error{fmt::format("update check failed: the update manifest is larger than {}",
                           size_text(settings.max_manifest_bytes))};
}

// The size limit is applied twice: to the announced length before the body is read, and to the
// running total, since a length may be missing.
Result<std::string> fetch_manifest(const UpdaterSettings& settings) {
  HttpsRequest request;
  request.url = settings.endpoint;
  request.headers = {"Accept: application/json"};
  request.total_timeout = settings.manifest_deadline;
  request.extra_ca_file = settings.extra_ca_file;
  request.redirects = FollowRedirects::Yes;

  std::string body;
  long status = 0;
  bool too_large = false;
  HttpsHandlers handlers;
  handlers.on_head = [&](const HttpsHead& head) {
    status = head.status;
    if (status != 200) return false;
    too_large = head.content_length && *head.content_length > settings.max_manifest_bytes;
    return !too_large;
  };
  handlers.on_chunk = [&](std::string_view chunk) {
    // Tested before appending, so `body` never grows past the limit. A body of exactly
    // max_manifest_bytes is accepted; one byte more is refused.
    too_large = body.size() + chunk.size() > settings.max_manifest_bytes;
    if (!too_large) body.append(chunk);
    return !too_large;
  };
  auto outcome = https_get(request, handlers);
  // Comes before the outcome check, so that a stop made for size is reported as such whatever
  // https_get returns for it.
  if (too_large) return manifest_too_large(settings);
  if (!outcome) return Error{fmt::format("update check failed: {}", outcome.error().text)};
  if (status != 200) {
    return Error{fmt::format("update check failed: the server answered {}", status)};
  }
  return body;
}

// The newer version offered for this platform, or nothing.
Result<std::optional<Offer>> find_offer(const UpdaterSettings& settings) {
  // Parsed before the fetch, so an unusable installed version fails without touching the network.
  auto current = parse_semantic_version(settings.current_version);
  if (!current) {
    return Error{
        fmt::format("the installed version {} is not a version", settings.current_version)};
  }
  auto text = fetch_manifest(settings);
  if (!text) return text.error();
  auto manifest = parse_update_manifest(*text);
  if (!manifest) return manifest.error();
  // An equal or older version is no offer, so a server that falls back to an earlier release
  // causes no downgrade.
  if (compare(manifest->version, *current) != std::strong_ordering::greater) {
    return std::optional<Offer>{};
  }
  auto package = manifest->platforms.find(settings.platform);
  if (package == manifest->platforms.end()) return std::optional<Offer>{};
  // `package` points into the manifest's map, so the entry is copied out before the manifest is
  // moved.
  UpdatePackage chosen = package->second;
  return std::optional<Offer>(Offer{std::move(*manifest), std::move(chosen)});
}

json optional_json(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Hands the received byte counts on as "Progress" events, summed so that at
// most one goes out per kProgressInterval.
class ProgressReporter {
 public:
  // Keeps a reference only, so `events` must outlive the reporter.
  explicit ProgressReporter(const UpdateEvents& events) : events_(events) {}

  // Bytes arriving within the interval only add to the pending sum. No timer sends them later;
  // they wait for a later chunk or for the final flush.
  void received(std::size_t bytes) {
    pending_ += bytes;
    auto now = std::chrono::steady_clock::now();
    if (now - last_sent_ >= kProgressInterval) {
      last_sent_ = now;
      flush();
    }
  }
  // Sends nothing when no bytes are pending, so the closing call cannot produce an event with
  // length 0.
  void flush() {
    if (pending_ == 0) return;
    events_({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
  }

 private:
  const UpdateEvents& events_;
  uint64_t pending_ = 0;
  // Starts at the clock's epoch, so the first chunk is normally reported at once.
  std::chrono::steady_clock::time_point last_sent_{};
};

Error package_too_large(const UpdaterSettings& settings) {
  return Error{fmt::format("update download failed: the update is larger than {}",
                           size_text(settings.max_package_bytes))};
}

// Streams the program at `url` into `staged`.
Result<> download(const UpdaterSettings& settings, const std::string& url,
                  const UpdateEvents& events, StagedProgram& staged) {
  HttpsRequest request;
  request.url = url;
  // Bounds connecting and stalling instead of setting total_timeout as the manifest fetch does,
  // because a large program may rightly take long on a slow line.
  request.connect_timeout = kConnectTimeout;
  request.stall_timeout = kStallTimeout;
  request.extra_ca_file = settings.extra_ca_file;
  request.redirects = FollowRedirects::Yes;

  long status = 0;
  // Holds the handlers' own reason for stopping, whether size or a failed write; it is reported
  // ahead of the transfer's outcome.
  std::optional<Error> refused;
  ProgressReporter progress(events);
  HttpsHandlers handlers;
  handlers.on_head = [&](const HttpsHead& head) {
    status = head.status;
    // Returns before "Started" is sent, so a listener sees no events for a refused reply.
    if (status != 200) return false;
    if (head.content_length && *head.content_length > settings.max_package_bytes) {
      refused = package_too_large(settings);
      return false;
    }
    json data = json::object();
    if (head.content_length) data["contentLength"] = *head.content_length;
    events({{"event", "Started"}, {"data", data}});
    return true;
  };
  handlers.on_chunk = [&](std::string_view chunk) {
    // Counts what is already staged, so the limit holds even without an announced length, and the
    // chunk that would cross it is not written.
    if (staged.size() + chunk.size() > settings.max_package_bytes) {
      refused = package_too_large(settings);
      return false;
    }
    if (auto written = staged.append(chunk); !written) {
      refused = written.error();
      return false;
    }
    progress.received(chunk.size());
    return true;
  };
  auto outcome = https_get(request, handlers);
  if (refused) return *refused;
  if (!outcome) return Error{fmt::format("update download failed: {}", outcome.error().text)};
  if (status != 200) {
    return Error{fmt::format("update download failed: the server answered {}", status)};
  }
  // Sends the bytes still pending, so that the chunk lengths add up to the whole download before
  // "Finished" goes out.
  progress.flush();
  // Tells of the transfer alone: the signature check and the install come afterwards and can still
  // fail.
  events({{"event", "Finished"}});
  return {};
}

}  // namespace

Result<json> check_for_update(const UpdaterSettings& settings) {
  auto offer = find_offer(settings);
  if (!offer) return offer.error();
  // Covers both a version that is not newer and a manifest without this platform.
  if (!*offer) return json(nullptr);
  const UpdateManifest& manifest = (*offer)->manifest;
  return json{{"version", manifest.version_text},
              {"currentVersion", settings.current_version},
              {"date", optional_json(manifest.pub_date)},
              {"body", optional_json(manifest.notes)}};
}

Result<> download_and_install_update(const UpdaterSettings& settings, const UpdateEvents& events,
                                     const std::optional<std::string>& expected_version) {
  // The key is read first: a broken configuration must not cost a download.
  auto key = parse_minisign_public_key(settings.pubkey);
  if (!key) return key.error();

  auto offer = find_offer(settings);
  if (!offer) return offer.error();
  if (!*offer) return Error{"no update is offered for this platform"};
  const Offer& found = **offer;
  // Compares the literal text, not precedence, so "v1.0.6" does not match an expected "1.0.6".
  if (expected_version && found.manifest.version_text != *expected_version) {
    return Error{fmt::format("the update server now offers {} instead of {}; check again",
                             found.manifest.version_text, *expected_version)};
  }
  // Parsed before anything is staged, so a malformed signature costs no download.
  auto signature = parse_minisign_signature(found.package.signature);
  if (!signature) return signature.error();

  auto staged = StagedProgram::create(settings.program_file);
  if (!staged) return staged.error();
  auto downloaded = download(settings, found.package.url, events, *staged);
  if (!downloaded) return downloaded.error();
  // Reads back the staged file itself, so the check covers the bytes on disk that install() will
  // put in place. This must stay between the download and the install.
  auto verified = verify_minisign_file(*key, *signature, staged->fd());
  if (!verified) return verified.error();
  return staged->install();
}

}  // namespace vellox::notice
