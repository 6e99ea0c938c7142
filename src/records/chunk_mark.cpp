/*
 * Appends a mark's three members to an object already being written; the leading comma relies on
 * an earlier member standing there.
 */
#include "records/chunk_mark.hpp"

#include <fmt/format.h>

#include <iterator>

namespace vellox::records {

void append_mark_keys(std::string& out, const ChunkMark& mark) {
  auto at = std::back_inserter(out);
  if (mark.line) {
    fmt::format_to(at, R"(,"line":{})", *mark.line);
  } else {
    out += R"(,"line":null)";
  }
  fmt::format_to(at, R"(,"recording":{},"seq":{})", mark.recording, mark.seq);
}

}  // namespace vellox::records
