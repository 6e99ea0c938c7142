#pragma once
// The updater facility: asks the update endpoint whether a newer version is
// offered for this platform, and downloads, verifies and installs it. Nothing
// is installed unless its minisign signature verifies against the configured
// public key; any failure leaves the installed program as it was.
// Blocking (network); run on the runtime, not the event-loop thread. Keeps no
// state between calls; any thread.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace vellox::notice {

// Far above any real manifest (a few KiB) and program (tens of MiB); a reply
// beyond them is refused before it is read whole.
inline constexpr uint64_t kMaxManifestBytes = uint64_t{1} << 20;   // 1 MiB
inline constexpr uint64_t kMaxPackageBytes = uint64_t{512} << 20;  // 512 MiB
// The whole manifest fetch, redirects included.
inline constexpr std::chrono::seconds kManifestDeadline{30};
// At most one "Progress" event per this much time.
inline constexpr std::chrono::milliseconds kProgressInterval{250};

struct UpdaterSettings {
  std::string endpoint;  // https address of the update manifest (".../latest.json")
  std::string pubkey;    // Base64 of the minisign public-key file (152 characters)
  std::optional<std::string> extra_ca_file;  // trusted besides the system roots
  std::string current_version;               // the running version ("1.0.5")
  std::string platform;                      // manifest key of this build ("linux-x86_64")
  std::filesystem::path program_file;        // the file an install replaces
  uint64_t max_manifest_bytes = kMaxManifestBytes;
  uint64_t max_package_bytes = kMaxPackageBytes;
  std::chrono::milliseconds manifest_deadline = kManifestDeadline;
};

// The answer of a check: JSON null when nothing newer is offered for
// `settings.platform`, else the update:
//   {"version": "1.0.6", "currentVersion": "1.0.5", "date": "..." | null, "body": "..." | null}
// Fails when the manifest cannot be fetched within `settings.manifest_deadline`, is larger
// than `settings.max_manifest_bytes`, or cannot be read.
[[nodiscard]] Result<nlohmann::json> check_for_update(const UpdaterSettings& settings);

// Receives the download events in order:
//   {"event": "Started", "data": {"contentLength": 1234}}   (contentLength left out when unknown)
//   {"event": "Progress", "data": {"chunkLength": 512}}       (the bytes received since the
//                                                             last one; a few a second at most)
//   {"event": "Finished"}                                    (the download is complete)
using UpdateEvents = std::function<void(const nlohmann::json& event)>;

// Fetches the manifest again, downloads the offered program to a temporary
// file beside `settings.program_file`, verifies the signature and key id of
// that file and only then renames it over the program file. When
// `expected_version` is given, the manifest must still offer exactly that
// version. A manifest or program larger than the settings allow is refused.
// Fails with a display text; the program file is then unchanged and the
// temporary file removed.
[[nodiscard]] Result<> download_and_install_update(
    const UpdaterSettings& settings, const UpdateEvents& events,
    const std::optional<std::string>& expected_version = std::nullopt);

}  // namespace vellox::notice
