#pragma once
// The update manifest (`latest.json`) that the update endpoint serves:
//   {"version": "1.0.6", "notes": "...", "pub_date": "2025-03-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// `version` is required; `notes` and `pub_date` are optional texts; each
// platform entry names the program file's HTTPS address and its minisign
// signature (the signature file's text, or the Base64 of it). Pure.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "notice/semantic_version.hpp"

namespace vellox::notice {

struct UpdatePackage {
  std::string url;
  std::string signature;
};

struct UpdateManifest {
  std::string version_text;
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::map<std::string, UpdatePackage, std::less<>> platforms;
};

// Reads the manifest; fails with a text naming what is wrong with it.
[[nodiscard]] Result<UpdateManifest> parse_update_manifest(std::string_view text);

}  // namespace vellox::notice
