/*
 * Turns the folder table of a Markdown document into rules and finds the quoted includes that
 * break them. read_layer_table first registers the folder of each row, then resolves the arrows
 * and last looks for a circle, gathering problems as text and stopping early only when there is no
 * table. include_violations takes those rules and goes through a source file line by line. Nothing
 * is kept between calls, and the string views handed between the helpers point into the caller's
 * text, which must outlive them.
 */
#include "layering/layer_rules.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace vellox::layering {
namespace {

constexpr std::string_view kRuleSource = R"((ARCHITECTURE.md, table "may include"))";

// Takes '\r' too, so a document with CRLF line ends reads the same. Text of blanks alone gives an
// empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "`core`" → "core".
std::string name_of(std::string_view cell) {
  cell = trim(cell);
  // An empty cell has no front, and a lone backquote would count as both ends; the size test rules
  // out both.
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
    cell = cell.substr(1, cell.size() - 2);
  }
  return std::string(trim(cell));
}

// Empty parts are kept: n separators give n + 1 parts, so "a,,b" gives "a", "" and "b", and an
// empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::vector<std::string_view> lines_of(std::string_view text) { return split(text, '\n'); }

// The cells of a table row "| a | b | c |", or none for a line that is not one.
std::optional<std::vector<std::string>> row_cells(std::string_view line) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return std::nullopt;
  std::vector<std::string> cells;
  for (auto cell : split(line.substr(1, line.size() - 2), '|')) cells.push_back(name_of(cell));
  return cells;
}

const std::vector<std::string> kHeader = {"folder", "what it holds", "may include"};

// Every folder a folder's arrows reach, "everything" read as every other folder of the table.
std::set<std::string> arrows_of(const LayerRules& rules, const std::string& folder) {
  // An "everything" row leaves its set in may_include empty, so its arrows are worked out here.
  // at() throws for a folder without a row; the callers pass folders of the table only.
  if (!rules.include_everything.count(folder)) return rules.may_include.at(folder);
  std::set<std::string> all;
  for (const auto& [other, _] : rules.may_include) {
    if (other != folder) all.insert(other);
  }
  return all;
}

// "a → b → a" for the first circle met, none when the arrows go one way only.
std::optional<std::string> first_circle(const LayerRules& rules) {
  // Unseen has to come first: marks[] gives a folder not met yet the value zero.
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::optional<std::string> circle;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    marks[folder] = Mark::OnPath;
    path.push_back(folder);
    for (const auto& next : arrows_of(rules, folder)) {
      if (circle || !rules.may_include.count(next)) continue;
      // A folder still on the path is being visited further up, so the path from it to the end is
      // the circle: with the path a, b and a as next, the text is "a → b → a".
      if (marks[next] == Mark::OnPath) {
        std::string text;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) {
          text += *it + " → ";
        }
        circle = text + next;
      } else if (marks[next] == Mark::Unseen) {
        visit(next);
      }
    }
    path.pop_back();
    // A finished folder is not walked again, and meeting it twice is no circle, as when both
    // records and serial lead to core.
    marks[folder] = Mark::Done;
  };
  for (const auto& [folder, _] : rules.may_include) {
    if (!circle && marks[folder] == Mark::Unseen) visit(folder);
  }
  return circle;
}

std::string allowed_text(const LayerRules& rules, const std::string& folder) {
  const auto& allowed = rules.may_include.at(folder);
  if (allowed.empty()) return "nothing";
  std::string text = "only ";
  for (const auto& other : allowed) {
    // 5 is the length of "only ", so the comma comes from the second folder on.
    if (text.size() > 5) text += ", ";
    text += other;
  }
  return text;
}

// The folder of src/ that `target`, included from the file at `path`, lies in;
// none for a file of the same folder named without one, or one outside src/.
std::optional<std::string> target_folder(const std::string& path, std::string_view target) {
  namespace fs = std::filesystem;
  fs::path resolved(target);
  // From "serial/port.cpp", "../shell/window.hpp" becomes "serial/../shell/window.hpp" and then
  // "shell/window.hpp", so the folder is shell. A single part, or a ".." left in front, gives
  // none.
  if (target.starts_with("../") || target.starts_with("./")) {
    resolved = (fs::path(path).parent_path() / target).lexically_normal();
  }
  const auto first = resolved.begin();
  if (first == resolved.end() || std::next(first) == resolved.end() || *first == "..") {
    return std::nullopt;
  }
  return first->string();
}

// The quoted name of an `#include "…"` line, none for any other line.
std::optional<std::string_view> quoted_include(std::string_view line) {
  line = trim(line);
  if (!line.starts_with('#')) return std::nullopt;
  line = trim(line.substr(1));
  if (!line.starts_with("include")) return std::nullopt;
  line = trim(line.substr(std::string_view("include").size()));
  if (!line.starts_with('"')) return std::nullopt;
  const auto end = line.find('"', 1);
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(1, end - 1);
}

}  // namespace

TableReading read_layer_table(std::string_view document) {
  TableReading reading;
  auto& rules = reading.rules;
  const auto lines = lines_of(document);
  std::size_t i = 0;
  while (i < lines.size() && row_cells(lines[i]) != kHeader) ++i;
  if (i == lines.size()) {
    reading.problems.push_back("no table with the header | folder | what it holds | may include |");
    return reading;
  }
  std::vector<std::pair<std::string, std::string>> rows;  // folder, its "may include" cell
  for (i += 2; i < lines.size(); ++i) {                   // past the header and its rule line
    const auto cells = row_cells(lines[i]);
    if (!cells) break;
    if (cells->size() != kHeader.size()) {
      reading.problems.push_back("a row without three cells: " + std::string(trim(lines[i])));
      continue;
    }
    rows.emplace_back((*cells)[0], (*cells)[2]);
    // operator[] enters the folder with an empty set, which is all a "nothing" row needs. The
    // arrows wait for the second loop, since a row may name a folder listed further down.
    rules.may_include[(*cells)[0]];
  }
  for (const auto& [folder, cell] : rows) {
    if (cell == "nothing") continue;
    if (cell == "everything") {
      rules.include_everything.insert(folder);
      continue;
    }
    for (auto part : split(cell, ',')) {
      std::string other = name_of(part);
      if (!rules.may_include.count(other)) {
        reading.problems.push_back("the row of " + folder + " names " + other +
                                   ", which is not a folder of the table");
      } else if (other != folder) {
        // A row that names its own folder adds no arrow, which would otherwise count as a circle.
        rules.may_include[folder].insert(std::move(other));
      }
    }
  }
  if (auto circle = first_circle(rules)) {
    reading.problems.push_back("the table's arrows go round: " + *circle);
  }
  return reading;
}

std::vector<std::string> include_violations(const LayerRules& rules, const SourceFile& file) {
  const auto slash = file.path.find('/');
  if (slash == std::string::npos) return {};
  const std::string folder = file.path.substr(0, slash);
  // Reported once for the file, before its includes are read: at() below would throw for this
  // folder.
  if (!rules.may_include.count(folder)) {
    return {"src/" + file.path + ": the folder " + folder +
            " has no row in ARCHITECTURE.md's table \"may include\""};
  }
  if (rules.include_everything.count(folder)) return {};
  std::vector<std::string> found;
  const auto lines = lines_of(file.text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto target = quoted_include(lines[n]);
    if (!target) continue;
    const auto into = target_folder(file.path, *target);
    // A folder the table lacks is in no allowed set, so an include of it in quotes is reported
    // too.
    if (!into || *into == folder || rules.may_include.at(folder).count(*into)) continue;
    found.push_back("src/" + file.path + ":" + std::to_string(n + 1) + ": #include \"" +
                    std::string(*target) + "\" breaks the layering: " + folder + " may include " +
                    allowed_text(rules, folder) + " " + std::string(kRuleSource));
  }
  return found;
}

}  // namespace vellox::layering
