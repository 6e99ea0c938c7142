#pragma once
// The user interface's files, compiled into the program as raw Brotli streams
// (tools/asset_table_gen writes the table at build time from ui/dist). Keys
// are request paths starting with "/". Read-only; any thread.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellox::shell {

struct EmbeddedAsset {
  std::string_view key;       // "/index.html"
  const unsigned char* data;  // raw Brotli stream
  std::size_t stored_size;    // bytes of the stream
  std::size_t file_size;      // bytes once decompressed
};

// The table the build embedded (empty when ui/dist was missing at build time).
[[nodiscard]] std::span<const EmbeddedAsset> embedded_assets();

class AssetTable {
 public:
  explicit AssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {}

  // The decompressed bytes of `key`, decompressed afresh on each call; nothing
  // when the key is not in the table or its stream is damaged.
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const;
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::vector<std::string_view> keys() const;

 private:
  [[nodiscard]] const EmbeddedAsset* find(std::string_view key) const;
  std::span<const EmbeddedAsset> entries_;
};

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string content_type;
};

// Maps a request path (the URL's path, without query or fragment) to an
// entry: a trailing "/" is dropped, percent-escapes are decoded, an empty
// path means "index.html"; then the path itself, the path + ".html", the path
// + "/index.html", and last the start page. Nothing when even the start page
// is missing. An empty table (a program built without the user interface)
// gives the missing-UI page for every path, in both front-ends.
[[nodiscard]] std::optional<ServedAsset> serve_asset(const AssetTable& table,
                                                     std::string_view request_path);

// The content type of an entry: from its leading bytes when they identify a
// known binary format (fonts are "application/font-woff"), else from the
// key's extension.
[[nodiscard]] std::string content_type_of(std::string_view key, std::string_view bytes);

// Percent-decodes `text`; a "%" not followed by two hex digits stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view text);

// The page served in place of the start page when the program was built without the user interface.
[[nodiscard]] std::string_view missing_ui_page();

}  // namespace vellox::shell
