/*
 * Turns the manifest's JSON text into an UpdateManifest, stopping at the first thing wrong and
 * returning it as an error. Text fields go through one helper that tells absent from mistyped, and
 * the callers decide which absences are errors. Nothing here throws on malformed JSON.
 */
#include "notice/update_manifest.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vellox::notice {
namespace {

using nlohmann::json;

// Has three outcomes: an error for a value of another type, an empty optional for a missing key or
// JSON null, else the text. Callers therefore test the Result first and the optional inside it
// second.
Result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) {
    return Error{fmt::format("update manifest: `{}` is not a text", key)};
  }
  return std::optional<std::string>(it->get<std::string>());
}

Result<UpdatePackage> read_package(const std::string& platform, const json& entry) {
  if (!entry.is_object()) {
    return Error{fmt::format("update manifest: the entry of {} is not an object", platform)};
  }
  auto url = optional_text(entry, "url");
  if (!url) return url.error();
  auto signature = optional_text(entry, "signature");
  if (!signature) return signature.error();
  if (!*url || !*signature) {
    return Error{
        fmt::format("update manifest: the entry of {} needs `url` and `signature`", platform)};
  }
  return UpdatePackage{**url, **signature};
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view text) {
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value, which has to be caught
  // before any lookup.
  if (root.is_discarded()) return Error{"update manifest is not valid JSON"};
  if (!root.is_object()) return Error{"update manifest is not a JSON object"};

  UpdateManifest manifest;
  auto version = optional_text(root, "version");
  if (!version) return version.error();
  if (!*version) return Error{"update manifest has no `version`"};
  // The text is kept as the server wrote it beside the parsed form, because callers show it and
  // compare it literally.
  manifest.version_text = **version;
  auto parsed = parse_semantic_version(manifest.version_text);
  if (!parsed) {
    return Error{fmt::format("update manifest: `{}` is not a version", manifest.version_text)};
  }
  manifest.version = *parsed;

  auto notes = optional_text(root, "notes");
  if (!notes) return notes.error();
  manifest.notes = *notes;
  auto date = optional_text(root, "pub_date");
  if (!date) return date.error();
  manifest.pub_date = *date;

  auto platforms = root.find("platforms");
  if (platforms == root.end() || !platforms->is_object()) {
    return Error{"update manifest has no `platforms` object"};
  }
  for (const auto& [name, entry] : platforms->items()) {
    auto package = read_package(name, entry);
    // One malformed entry rejects the whole manifest, even when it belongs to a platform other
    // than the one running.
    if (!package) return package.error();
    manifest.platforms.emplace(name, std::move(*package));
  }
  return manifest;
}

}  // namespace vellox::notice
