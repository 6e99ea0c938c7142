#pragma once
// The native side's layering as ARCHITECTURE.md writes it down: the table of
// src/'s folders (header row "| folder | what it holds | may include |"), each
// with the folders it may include, read from the document's own text, and the
// includes of a source file checked against it. The check and the document
// read from that one table, so neither can drift from the other. Pure
// functions; any thread.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vellox::layering {

struct LayerRules {
  // Each folder of the table and the other folders it may include; a folder
  // always includes its own files.
  std::map<std::string, std::set<std::string>> may_include;
  // The folders whose row says "everything" (the composition root).
  std::set<std::string> include_everything;
};

struct TableReading {
  LayerRules rules;
  // What makes the table unusable or contradicts its own order: no table, a
  // row that names a folder the table does not hold, a circle of arrows.
  std::vector<std::string> problems;
};

[[nodiscard]] TableReading read_layer_table(std::string_view document);

// One file of src/: `path` relative to src/ ("serial/port_reader.cpp").
struct SourceFile {
  std::string path;
  std::string text;
};

// One text per quoted include of `file` that its folder may not include:
//   src/records/x.cpp:3: #include "serial/y.hpp": records may include core only
//   (ARCHITECTURE.md, "may include")
// and one for a file in a folder the table does not name. Files directly in
// src/ (the program's entry) are above every folder and not checked; system
// includes (<…>) are not checked.
[[nodiscard]] std::vector<std::string> include_violations(const LayerRules& rules,
                                                          const SourceFile& file);

}  // namespace vellox::layering
