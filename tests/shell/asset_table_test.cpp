/*
 * Checks how a request path becomes a served file. A builder compresses small files with Brotli
 * and keeps them in memory, a table finds them by exact key and decompresses them, and serve_asset
 * adds the path decoding, the alternative keys, the start page as last resort and the content
 * type. Other tests take the empty table, the type sniffing and the percent decoding on their own,
 * and the last one walks the assets built into the program.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/asset_table.hpp"

namespace vellox::shell {
namespace {

// Builds a table from (key, file) pairs, compressing each file as the build does.
class TableBuilder {
 public:
  TableBuilder& add(std::string key, std::string file) {
    std::string stored(BrotliEncoderMaxCompressedSize(file.size()) + 16, '\0');
    // Works both ways: it goes in as the room in `stored` and comes back as the number of bytes
    // written, to which the buffer is then cut.
    std::size_t size = stored.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                      BROTLI_MODE_GENERIC, file.size(),
                                      reinterpret_cast<const uint8_t*>(file.data()), &size,
                                      reinterpret_cast<uint8_t*>(stored.data())));
    stored.resize(size);
    keys_.push_back(std::move(key));
    blobs_.push_back(std::move(stored));
    // The entry points at the stored strings and not at the arguments, so both must be in their
    // deques first. A vector would move its strings as it grows and leave earlier entries
    // dangling.
    entries_.push_back({keys_.back(), reinterpret_cast<const unsigned char*>(blobs_.back().data()),
                        blobs_.back().size(), file.size()});
    return *this;
  }
  // The entries point into this builder, so it has to outlive the table; the tests keep it in a
  // named variable for that reason.
  AssetTable table() const { return AssetTable(entries_); }

 private:
  std::deque<std::string> keys_;  // stable addresses for the entries' views
  std::deque<std::string> blobs_;
  std::vector<EmbeddedAsset> entries_;
};

TableBuilder site() {
  TableBuilder b;
  // The font's length is given as 8 because its header holds zero bytes, and a plain literal would
  // end at the first one.
  b.add("/index.html", "<!doctype html><div id=\"root\"></div>")
      .add("/assets/index-abc.js", "export {};")
      .add("/assets/index-abc.css", "body{}")
      .add("/fonts/IBMPlexMono-400-latin.woff2", std::string("wOF2\0\1\0\0", 8) + "font")
      .add("/docs/index.html", "docs")
      .add("/about.html", "about")
      .add("/vellox.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>")
      .add("/fonts/OFL.txt", "SIL Open Font License")
      .add("/a b.css", "p{}");
  return b;
}

// A path may lack its ending: `/about` finds `/about.html`, and `/docs` finds `/docs/index.html`.
// Keys are compared after decoding, so `/a%20b.css` finds the name with a space, and the encoded
// dots become a path that is no key and gets the start page.
TEST(AssetTableTest, MapsRequestPathsToEntries) {
  const TableBuilder builder = site();
  const AssetTable table = builder.table();
  struct Row {
    const char* path;
    const char* key;
    const char* type;
  };
  for (const Row& row : std::vector<Row>{
           {"/", "/index.html", "text/html"},
           {"", "/index.html", "text/html"},
           {"/index.html", "/index.html", "text/html"},
           {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
           {"/assets/index-abc.css", "/assets/index-abc.css", "text/css"},
           {"/fonts/IBMPlexMono-400-latin.woff2", "/fonts/IBMPlexMono-400-latin.woff2",
            "application/font-woff"},
           {"/fonts/OFL.txt", "/fonts/OFL.txt", "text/plain"},
           {"/vellox.svg", "/vellox.svg", "image/svg+xml"},
           {"/about", "/about.html", "text/html"},
           {"/docs", "/docs/index.html", "text/html"},
           {"/docs/", "/docs/index.html", "text/html"},
           {"/a%20b.css", "/a b.css", "text/css"},
           {"/no/such/page", "/index.html", "text/html"},
           {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
       }) {
    SCOPED_TRACE(row.path);
    auto served = serve_asset(table, row.path);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, row.key);
    EXPECT_EQ(served->content_type, row.type);
    EXPECT_EQ(served->bytes, *table.get(row.key));
  }
}

TEST(AssetTableTest, DecompressesEachEntryAfresh) {
  const TableBuilder builder = site();
  const AssetTable table = builder.table();
  EXPECT_EQ(*table.get("/about.html"), "about");
  EXPECT_EQ(*table.get("/about.html"), "about");
  // The table itself knows exact keys only; trying `.html` or a missing slash is left to
  // serve_asset.
  EXPECT_FALSE(table.get("/about"));
  EXPECT_FALSE(table.get("about.html"));
}

// A table with entries but no `/index.html` has nothing to fall back on, so an unknown path fails
// while a stored one is still served. An empty table behaves differently, as the next test shows.
TEST(AssetTableTest, FailsWhenEvenTheStartPageIsMissing) {
  TableBuilder builder;
  builder.add("/assets/app.js", "x");
  EXPECT_FALSE(serve_asset(builder.table(), "/elsewhere"));
  EXPECT_TRUE(serve_asset(builder.table(), "/assets/app.js"));
}

// Both front-ends serve through serve_asset, so a program built without its user interface says so
// at every address, in the desktop window as in the browser.
TEST(AssetTableTest, AnEmptyTableServesTheMissingUiPageEverywhere) {
  const AssetTable empty{std::span<const EmbeddedAsset>()};
  for (const char* path : {"/", "/index.html", "/assets/app.js", "/no/such/page"}) {
    SCOPED_TRACE(path);
    auto served = serve_asset(empty, path);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->content_type, "text/html");
    EXPECT_EQ(served->bytes, missing_ui_page());
  }
}

// The first bytes win for fonts only: `wOF2` in a `.bin` file is a font, but a PNG signature in an
// `.svg` file leaves the extension in charge. An unknown extension gives the general binary type.
TEST(AssetTableTest, SniffsFontsBeforeTheExtension) {
  EXPECT_EQ(content_type_of("/f.bin", std::string("wOF2\0", 5)), "application/font-woff");
  EXPECT_EQ(content_type_of("/f.woff", "wOFF...."), "application/font-woff");
  EXPECT_EQ(content_type_of("/i.svg", "\x89PNG\r\n\x1a\n"), "image/svg+xml");
  EXPECT_EQ(content_type_of("/x.unknown", "text"), "application/octet-stream");
}

TEST(AssetTableTest, PercentDecodingKeepsBrokenEscapes) {
  // `%41` becomes A and `%2f` a slash, while `%zz` is not hexadecimal and `%4` is cut short, so
  // both stay as written.
  EXPECT_EQ(percent_decode("%41%2f%zz%4"), "A/%zz%4");
  EXPECT_EQ(percent_decode("a%20b"), "a b");
}

TEST(EmbeddedAssetsTest, EveryEntryDecompressesToItsFileSize) {
  const AssetTable table(embedded_assets());
  // Leaves the test here, since a build without the user interface has no entries to check.
  if (table.empty()) GTEST_SKIP() << "built without ui/dist";
  EXPECT_TRUE(table.contains("/index.html"));
  for (const auto& entry : embedded_assets()) {
    SCOPED_TRACE(std::string(entry.key));
    EXPECT_TRUE(entry.key.starts_with("/"));
    auto bytes = table.get(entry.key);
    ASSERT_TRUE(bytes);
    // Compares the decompressed length with the size recorded for the file, so a damaged blob or a
    // wrong record shows up.
    EXPECT_EQ(bytes->size(), entry.file_size);
  }
}

}  // namespace
}  // namespace vellox::shell
