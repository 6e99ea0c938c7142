#pragma once
// Reading one command argument by key, shared by the Call argument readers:
// finds the key in the call's JSON object, converts its value, and wraps any
// reason into the rejection text
// "invalid args `{key}` for command `{command}`: {reason}".

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string_view>

#include "core/result.hpp"

namespace vellox::app {

// The JSON value under `key`, or the reason it cannot be had.
[[nodiscard]] inline Result<const nlohmann::json*> lookup_argument(std::string_view command,
                                                                   const nlohmann::json* payload,
                                                                   std::string_view key) {
  if (!payload) {
    return Error{
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                    command, key)};
  }
  if (payload->is_object()) {
    auto it = payload->find(key);
    if (it != payload->end()) return &*it;
  }
  return Error{fmt::format("command {} missing required key {}", command, key)};
}

// Reads argument `key` with `convert` (json -> Result<T>), wrapping any reason
// into the rejection text.
template <class T, class Convert>
[[nodiscard]] Result<T> read_argument(std::string_view command, const nlohmann::json* payload,
                                      std::string_view key, Convert convert) {
  auto found = lookup_argument(command, payload, key);
  Result<T> value = found ? convert(**found) : Result<T>(found.error());
  if (!value) {
    return Error{
        fmt::format("invalid args `{}` for command `{}`: {}", key, command, value.error().text)};
  }
  return value;
}

}  // namespace vellox::app
