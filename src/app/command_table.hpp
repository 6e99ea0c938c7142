#pragma once
// The command table: each own command's name bound to its entry. An entry
// reads its arguments from the call (each reader gives the value or the exact
// rejection text), takes the states it needs, runs the body and answers.
// Entries of synchronous commands run on the event-loop thread, one at a time.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/app_state.hpp"
#include "core/app_handle.hpp"
#include "core/result.hpp"

namespace vellox::records {
struct Comment;
struct Macro;
}  // namespace vellox::records
namespace vellox::vault {
class VaultState;
}

namespace vellox::core {

// One call as an entry sees it. Borrows everything; lives for the entry's run.
class Call {
 public:
  // `payload` is null when the call carried raw bytes instead of JSON.
  Call(std::string_view command, const nlohmann::json* payload, AppHandle& app, AppState& state,
       vault::VaultState& vault)
      : command_(command), payload_(payload), app_(app), state_(state), vault_(vault) {}

  [[nodiscard]] std::string_view command() const { return command_; }
  [[nodiscard]] AppHandle& app() const { return app_; }
  [[nodiscard]] AppState& app_state() const { return state_; }
  [[nodiscard]] vault::VaultState& vault_state() const { return vault_; }

  // Argument readers. Each gives the converted value or the rejection text
  // "invalid args `{key}` for command `{command}`: {reason}".
  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  [[nodiscard]] Result<uint8_t> u8(std::string_view key) const;
  [[nodiscard]] Result<uint16_t> u16(std::string_view key) const;
  [[nodiscard]] Result<uint32_t> u32(std::string_view key) const;
  [[nodiscard]] Result<std::vector<uint8_t>> bytes(std::string_view key) const;
  [[nodiscard]] Result<std::vector<std::string>> texts(std::string_view key) const;
  [[nodiscard]] Result<std::vector<records::Comment>> comments(std::string_view key) const;
  [[nodiscard]] Result<records::Macro> macro(std::string_view key) const;

 private:
  std::string_view command_;
  const nlohmann::json* payload_;
  AppHandle& app_;
  AppState& state_;
  vault::VaultState& vault_;
};

// Reads a call's arguments in one step: every value in order, or the
// rejection of the first argument (in the order given) that could not be read.
//   auto args = core::arguments(call.text("portName"), call.u32("baudRate"));
//   if (!args) return args.error();
//   auto& [port, baud] = *args;
template <class... Ts>
[[nodiscard]] Result<std::tuple<Ts...>> arguments(Result<Ts>... read) {
  std::optional<Error> first;
  ((!first && !read ? void(first = read.error()) : void()), ...);
  if (first) return std::move(*first);
  return std::tuple<Ts...>{std::move(*read)...};
}

// An entry's answer: the compact JSON text of the result ("null" for none), or a failure text.
using Answer = Result<std::string>;
using Entry = std::function<Answer(Call&)>;

enum class Runs { Synchronously, AsTask };

// The answer of a body without a result.
[[nodiscard]] Answer null_answer();
// The compact JSON text of a generic value (objects with sorted keys).
[[nodiscard]] Answer json_answer(const nlohmann::json& value);
// Turns a body's outcome into an answer: "null" on success, the failure text otherwise.
[[nodiscard]] Answer to_answer(const Result<>& outcome);

class CommandTable {
 public:
  struct Command {
    Entry entry;
    Runs runs;
  };

  // Adds one command; a name added twice is a programming error.
  void add(std::string_view name, Entry entry, Runs runs = Runs::Synchronously);
  // The command of exactly `name`, or null. Allocates nothing.
  [[nodiscard]] const Command* find(std::string_view name) const;
  [[nodiscard]] std::size_t size() const { return commands_.size(); }

 private:
  std::unordered_map<std::string_view, Command> commands_;  // keys view names_
  std::vector<std::unique_ptr<std::string>> names_;
};

// The program's table: every subsystem's commands.
[[nodiscard]] CommandTable build_command_table();

}  // namespace vellox::core
