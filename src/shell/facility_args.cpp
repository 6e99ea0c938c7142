/*
 * Checks and extracts the JSON arguments of one facility call. The readers for strings, lists and
 * objects go through required(), which turns a missing key into an error, and then test the JSON
 * type themselves. optional_text() starts from value() instead, where absence is not an error.
 * Rejections are worded by failure(). The arguments are held by reference, so the JSON given to
 * the constructor must outlive this reader and the pointers it hands out.
 */
#include "shell/facility_args.hpp"

#include <fmt/format.h>

#include "records/json_describe.hpp"

namespace vellox::shell {
namespace {

// value() returns a reference, so its answer for an absent key must be an object that outlives the
// call.
const nlohmann::json kNull;

}  // namespace

// Keeps what follows the last '|', so "plugin:opener|open_url" gives "open_url"; a name without
// '|' is kept whole.
FacilityArgs::FacilityArgs(std::string_view identifier, const nlohmann::json& args)
    : command_(identifier.substr(
          identifier.rfind('|') == std::string_view::npos ? 0 : identifier.rfind('|') + 1)),
      args_(args) {}

Error FacilityArgs::failure(std::string_view key, std::string_view reason) const {
  return Error{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason)};
}

const nlohmann::json& FacilityArgs::value(std::string_view key) const {
  if (!args_.is_object()) return kNull;
  auto it = args_.find(key);
  return it == args_.end() ? kNull : *it;
}

// A key that holds null counts as present here, so the caller's type check rejects it, not the
// missing-key text.
Result<const nlohmann::json*> FacilityArgs::required(std::string_view key) const {
  if (args_.is_object()) {
    auto it = args_.find(key);
    if (it != args_.end()) return &*it;
  }
  return failure(key, fmt::format("command {} missing required key {}", command_, key));
}

Result<std::string> FacilityArgs::text(std::string_view key) const {
  auto v = required(key);
  if (!v) return v.error();
  if (!(*v)->is_string()) {
    return failure(
        key, fmt::format("invalid type: {}, expected a string", records::describe_json_value(**v)));
  }
  return (*v)->get<std::string>();
}

Result<std::optional<std::string>> FacilityArgs::optional_text(std::string_view key) const {
  const auto& v = value(key);
  if (v.is_null()) return std::optional<std::string>{};
  if (!v.is_string()) {
    return failure(
        key, fmt::format("invalid type: {}, expected a string", records::describe_json_value(v)));
  }
  return std::optional<std::string>{v.get<std::string>()};
}

Result<std::vector<std::string>> FacilityArgs::texts(std::string_view key) const {
  auto v = required(key);
  if (!v) return v.error();
  if (!(*v)->is_array()) {
    return failure(key, fmt::format("invalid type: {}, expected a sequence",
                                    records::describe_json_value(**v)));
  }
  std::vector<std::string> out;
  // One element of another type rejects the whole list; an empty array gives an empty vector.
  for (const auto& element : **v) {
    if (!element.is_string()) {
      return failure(key, fmt::format("invalid type: {}, expected a string",
                                      records::describe_json_value(element)));
    }
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<const nlohmann::json*> FacilityArgs::object(std::string_view key) const {
  auto v = required(key);
  if (!v) return v.error();
  if (!(*v)->is_object()) {
    return failure(
        key, fmt::format("invalid type: {}, expected a map", records::describe_json_value(**v)));
  }
  return *v;
}

}  // namespace vellox::shell
