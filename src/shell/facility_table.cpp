/*
 * Keeps the handlers under their full names and builds the senders through which a facility
 * streams messages to its calling window.
 */
#include "shell/facility_table.hpp"

#include <fmt/format.h>

namespace vellox::shell {

// Adding a name again replaces its earlier handler.
void FacilityTable::add(std::string identifier, Facility facility) {
  facilities_.insert_or_assign(std::move(identifier), std::move(facility));
}

const Facility* FacilityTable::find(std::string_view identifier) const {
  auto it = facilities_.find(identifier);
  return it == facilities_.end() ? nullptr : &it->second;
}

std::vector<std::string> FacilityTable::identifiers() const {
  std::vector<std::string> out;
  for (const auto& [name, facility] : facilities_) out.push_back(name);
  return out;
}

std::string channel_event_name(uint64_t id) { return fmt::format("vellox-channel:{}", id); }

Result<std::function<void(std::string)>> FacilityCall::channel(std::string_view key) const {
  // Arguments that are no object start out at end(), so they share the rejection of an absent key.
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end() || !it->is_number_unsigned()) {
    return Error{fmt::format("invalid args `{}` for command `{}`: expected a channel", key,
                             identifier.substr(identifier.rfind('|') + 1))};
  }
  // The sender holds its own copies of the window label and event name, so it can outlive this
  // call.
  return std::function<void(std::string)>(
      [shell = shell, window = window_label, event = channel_event_name(it->get<uint64_t>())](
          std::string json_text) { shell->emit_to(window, event, std::move(json_text)); });
}

}  // namespace vellox::shell
