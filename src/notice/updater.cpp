#include "notice/updater.hpp"

#include <fmt/format.h>

#include "notice/https_client.hpp"
#include "notice/minisign.hpp"
#include "notice/program_file.hpp"
#include "notice/semantic_version.hpp"
#include "notice/update_manifest.hpp"

namespace vellox::notice {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto kManifestTimeout = 30s;
constexpr auto kConnectTimeout = 30s;
constexpr auto kStallTimeout = 60s;

struct Offer {
  UpdateManifest manifest;
  UpdatePackage package;
};

Result<std::string> fetch_manifest(const UpdaterSettings& settings) {
  HttpsRequest request;
  request.url = settings.endpoint;
  request.headers = {"Accept: application/json"};
  request.total_timeout = kManifestTimeout;
  request.extra_ca_file = settings.extra_ca_file;
  request.redirects = FollowRedirects::Yes;
  auto response = https_get_body(request);
  if (!response) return Error{fmt::format("update check failed: {}", response.error().text)};
  if (response->status != 200) {
    return Error{fmt::format("update check failed: the server answered {}", response->status)};
  }
  return std::move(response->body);
}

// The newer version offered for this platform, or nothing.
Result<std::optional<Offer>> find_offer(const UpdaterSettings& settings) {
  auto current = parse_semantic_version(settings.current_version);
  if (!current) {
    return Error{
        fmt::format("the installed version {} is not a version", settings.current_version)};
  }
  auto text = fetch_manifest(settings);
  if (!text) return text.error();
  auto manifest = parse_update_manifest(*text);
  if (!manifest) return manifest.error();
  if (compare(manifest->version, *current) != std::strong_ordering::greater) {
    return std::optional<Offer>{};
  }
  auto package = manifest->platforms.find(settings.platform);
  if (package == manifest->platforms.end()) return std::optional<Offer>{};
  UpdatePackage chosen = package->second;
  return std::optional<Offer>(Offer{std::move(*manifest), std::move(chosen)});
}

json optional_json(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

Result<std::string> download(const UpdaterSettings& settings, const std::string& url,
                             const UpdateEvents& events) {
  HttpsRequest request;
  request.url = url;
  request.connect_timeout = kConnectTimeout;
  request.stall_timeout = kStallTimeout;
  request.extra_ca_file = settings.extra_ca_file;
  request.redirects = FollowRedirects::Yes;

  std::string body;
  long status = 0;
  HttpsHandlers handlers;
  handlers.on_head = [&](const HttpsHead& head) {
    status = head.status;
    if (status != 200) return false;
    json data = json::object();
    if (head.content_length) data["contentLength"] = *head.content_length;
    events({{"event", "Started"}, {"data", data}});
    return true;
  };
  handlers.on_chunk = [&](std::string_view chunk) {
    body.append(chunk);
    events({{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
    return true;
  };
  auto outcome = https_get(request, handlers);
  if (!outcome) return Error{fmt::format("update download failed: {}", outcome.error().text)};
  if (status != 200) {
    return Error{fmt::format("update download failed: the server answered {}", status)};
  }
  events({{"event", "Finished"}});
  return body;
}

}  // namespace

Result<json> check_for_update(const UpdaterSettings& settings) {
  auto offer = find_offer(settings);
  if (!offer) return offer.error();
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
  if (expected_version && found.manifest.version_text != *expected_version) {
    return Error{fmt::format("the update server now offers {} instead of {}; check again",
                             found.manifest.version_text, *expected_version)};
  }
  auto signature = parse_minisign_signature(found.package.signature);
  if (!signature) return signature.error();

  auto program = download(settings, found.package.url, events);
  if (!program) return program.error();
  auto verified = verify_minisign(*key, *signature, *program);
  if (!verified) return verified.error();
  return replace_program_file(settings.program_file, *program);
}

}  // namespace vellox::notice
