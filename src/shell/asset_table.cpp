/*
 * Finds the embedded file for a request path, decompresses it and works out its content type.
 * `serve_asset` drives the rest: it normalises the path, tries a short series of keys through
 * `AssetTable::get`, and types the first entry that decompresses. Nothing is cached or changed, so
 * calls share only the read-only table.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace vellox::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result keeps its dot and points into `key`. A dot before the last slash belongs to a
// directory: "/v1.2/readme" has no extension, while "/app.min.js" gives ".js".
std::string_view extension_of(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot);
}

std::optional<std::string> sniffed_type(std::string_view bytes) {
  if (bytes.starts_with("wOF2") || bytes.starts_with("wOFF")) return "application/font-woff";
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
  // A RIFF container names its format at offset 8, after the tag and a four-byte size. The length
  // test also keeps `substr` from throwing on short input.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  return std::nullopt;
}

}  // namespace

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const EmbeddedAsset& e) { return e.key == key; });
  return it == entries_.end() ? nullptr : &*it;
}

bool AssetTable::contains(std::string_view key) const { return find(key) != nullptr; }

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> out;
  for (const auto& e : entries_) out.push_back(e.key);
  return out;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const EmbeddedAsset* entry = find(key);
  if (!entry) return std::nullopt;
  // The recorded size is both the output buffer and the check: a stream that would overflow it
  // fails to decode, and one that ends short is rejected by the comparison below.
  std::string out(entry->file_size, '\0');
  std::size_t decoded = out.size();
  const auto status = BrotliDecoderDecompress(entry->stored_size, entry->data, &decoded,
                                              reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry->file_size) return std::nullopt;
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%" or "%4" is copied as it stands.
    // "%2F" gives 2 * 16 + 15 = 47, a "/". Output is not decoded again: "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string content_type_of(std::string_view key, std::string_view bytes) {
  const std::string_view ext = extension_of(key);
  if (ext == ".svg") return "image/svg+xml";  // text; never sniffed
  // Leading bytes win over the extension, so PNG data stored under an ".ico" key is served as
  // image/png.
  if (auto sniffed = sniffed_type(bytes)) return *sniffed;
  if (ext == ".html") return "text/html";
  if (ext == ".js" || ext == ".mjs") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".txt") return "text/plain";
  if (ext == ".json") return "application/json";
  if (ext == ".woff2" || ext == ".woff") return "application/font-woff";
  if (ext == ".ico") return "image/vnd.microsoft.icon";
  if (ext == ".wasm") return "application/wasm";
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
  if (table.empty()) return ServedAsset{"/index.html", std::string(missing_ui_page()), "text/html"};
  std::string_view path = request_path;
  // Only one slash goes, and before decoding, so an encoded "%2F" at the end stays. "/" becomes
  // empty here and ends up as "/index.html".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) decoded = "index.html";
  if (!decoded.starts_with('/')) decoded.insert(0, "/");
  // "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and then "/index.html". An unknown
  // path therefore gets the start page rather than nothing.
  for (std::string key :
       {decoded, decoded + ".html", decoded + "/index.html", std::string("/index.html")}) {
    // An entry that fails to decompress counts as a miss and the next key is tried. The type comes
    // from the key that matched, so "/docs" served from "/docs.html" is text/html.
    if (auto bytes = table.get(key)) {
      std::string type = content_type_of(key, *bytes);
      return ServedAsset{std::move(key), std::move(*bytes), std::move(type)};
    }
  }
  return std::nullopt;
}

std::string_view missing_ui_page() {
  return R"html(<!doctype html>
<html lang="en">
<head><meta charset="UTF-8"><title>Vellox</title></head>
<body style="font-family: sans-serif; margin: 2em">
<h1>The user interface is missing</h1>
<p>This program was built without its user interface: <code>ui/dist</code> did not exist when it
was compiled. Build the interface first (<code>cd ui &amp;&amp; npm ci &amp;&amp; npm run build</code>),
then build the program again (<code>scripts/build.sh</code> does both).</p>
</body>
</html>
)html";
}

}  // namespace vellox::shell
