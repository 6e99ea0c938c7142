/*
 * Keeps the commands by name and builds the answers that entries share; names are added first,
 * then looked up by exact match.
 */
#include "app/command_table.hpp"

#include <cassert>

namespace vellox::app {

Answer null_answer() { return std::string("null"); }

Answer json_answer(const nlohmann::json& value) {
  // Invalid UTF-8 in a string is replaced; the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Answer to_answer(const Result<>& outcome) {
  if (!outcome) return outcome.error();
  return null_answer();
}

void CommandTable::add(std::string_view name, Entry entry, Runs runs) {
  assert(!find(name));
  // The map's keys view these strings, so each has its own allocation: a growing vector moves the
  // pointers, not the characters.
  names_.push_back(std::make_unique<std::string>(name));
  commands_.emplace(*names_.back(), Command{std::move(entry), runs});
}

void CommandTable::run_on_port_writer(std::string_view name) {
  auto it = commands_.find(name);
  assert(it != commands_.end());
  it->second.runs = Runs::OnPortWriter;
}

const CommandTable::Command* CommandTable::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

}  // namespace vellox::app
