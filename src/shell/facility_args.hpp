#pragma once
// Reading the JSON arguments of a facility call, with the same rejection
// texts as the own commands: "invalid args `{key}` for command `{command}`: {reason}".

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vellox::shell {

class FacilityArgs {
 public:
  // `identifier` is the full facility name; texts name its command part.
  FacilityArgs(std::string_view identifier, const nlohmann::json& args);

  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  // Absent or null reads as nothing.
  [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;
  [[nodiscard]] Result<std::vector<std::string>> texts(std::string_view key) const;
  [[nodiscard]] Result<const nlohmann::json*> object(std::string_view key) const;
  // The raw value under `key`, null when absent.
  [[nodiscard]] const nlohmann::json& value(std::string_view key) const;

 private:
  [[nodiscard]] Error failure(std::string_view key, std::string_view reason) const;
  [[nodiscard]] Result<const nlohmann::json*> required(std::string_view key) const;
  std::string command_;
  const nlohmann::json& args_;
};

}  // namespace vellox::shell
