#pragma once
// The command table: each own command's name bound to its entry. An entry
// reads its arguments from the call (each reader gives the value or the exact
// rejection text), takes the states it needs, runs the body and answers.
// Entries of synchronous commands run on the event-loop thread, one at a time;
// see Runs for the others.

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "core/app_handle.hpp"
#include "core/responder.hpp"
#include "core/result.hpp"

namespace vellox::records {
struct Comment;
struct Macro;
}  // namespace vellox::records
namespace vellox::vault {
class VaultState;
}

namespace vellox::app {

// One call as an entry sees it. Borrows everything; lives for the entry's run.
class Call {
 public:
  // `payload` is null when the call carried raw bytes instead of JSON.
  Call(std::string_view command, const nlohmann::json* payload, core::AppHandle& app,
       AppState& state, vault::VaultState& vault)
      : command_(command), payload_(payload), app_(app), state_(state), vault_(vault) {}

  [[nodiscard]] std::string_view command() const { return command_; }
  [[nodiscard]] core::AppHandle& app() const { return app_; }
  [[nodiscard]] AppState& app_state() const { return state_; }
  [[nodiscard]] vault::VaultState& vault_state() const { return vault_; }

  // Argument readers. Each gives the converted value or the rejection text
  // "invalid args `{key}` for command `{command}`: {reason}".
  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  // A text that may be left out: absent or null gives none.
  [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;
  [[nodiscard]] Result<uint8_t> u8(std::string_view key) const;
  [[nodiscard]] Result<uint16_t> u16(std::string_view key) const;
  [[nodiscard]] Result<uint32_t> u32(std::string_view key) const;
  [[nodiscard]] Result<std::vector<uint8_t>> bytes(std::string_view key) const;
  [[nodiscard]] Result<std::vector<std::string>> texts(std::string_view key) const;
  [[nodiscard]] Result<std::vector<records::Comment>> comments(std::string_view key) const;
  [[nodiscard]] Result<records::Macro> macro(std::string_view key) const;
  // The reader above whose value is a T.
  template <class T>
  [[nodiscard]] Result<T> read(std::string_view key) const;

 private:
  std::string_view command_;
  const nlohmann::json* payload_;
  core::AppHandle& app_;
  AppState& state_;
  vault::VaultState& vault_;
};

// Reads a call's arguments in one step: every value in order, or the
// rejection of the first argument (in the order given) that could not be read.
//   auto args = arguments(call.text("portName"), call.u32("baudRate"));
//   if (!args) return args.error();
//   auto& [port, baud] = *args;
template <class... Ts>
[[nodiscard]] Result<std::tuple<Ts...>> arguments(Result<Ts>... read) {
  std::optional<Error> first;
  ((!first && !read ? void(first = read.error()) : void()), ...);
  if (first) return std::move(*first);
  return std::tuple<Ts...>{std::move(*read)...};
}

template <class T>
Result<T> Call::read(std::string_view key) const {
  if constexpr (std::is_same_v<T, std::string>) {
    return text(key);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return optional_text(key);
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return u8(key);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return u16(key);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return u32(key);
  } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    return bytes(key);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return texts(key);
  } else if constexpr (std::is_same_v<T, std::vector<records::Comment>>) {
    return comments(key);
  } else {
    static_assert(std::is_same_v<T, records::Macro>, "no argument reader gives this type");
    return macro(key);
  }
}

// An entry's answer: the compact JSON text of the result ("null" for none), or a failure text.
using core::Answer;
using Entry = std::function<Answer(Call&)>;

// What a body with arguments takes after the call: `Body` is a lambda
// `(Call&, A...) -> Answer`; Values is std::tuple<A...> without references.
template <class Body>
struct BodyArguments : BodyArguments<decltype(&Body::operator())> {};
template <class Lambda, class... A>
struct BodyArguments<Answer (Lambda::*)(Call&, A...) const> {
  using Values = std::tuple<std::decay_t<A>...>;
  static constexpr std::size_t kCount = sizeof...(A);
};

enum class Runs {
  Synchronously,  // on the event-loop thread
  AsTask,         // on the shared runtime
  // On the writer of the call's "portName" (serial/port_writers.hpp), after the
  // calls for that port before it: for work that may wait on the device.
  OnPortWriter,
};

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
  // Adds a command whose body takes its arguments after the call, read under
  // `keys` in the same order; a call whose argument cannot be read is answered
  // with the rejection of the first such argument, and the body does not run.
  //   table.add("set_baud_rate", {"portName", "baudRate"},
  //             [](Call& call, std::string port, uint32_t baud) -> Answer { ... });
  template <class Body>
  requires requires { &Body::operator(); }
  void add(std::string_view name,
           const std::array<std::string_view, BodyArguments<Body>::kCount>& keys, Body body,
           Runs runs = Runs::Synchronously) {
    using Values = typename BodyArguments<Body>::Values;
    add(
        name,
        [keys, body = std::move(body)](Call& call) -> Answer {
          auto values = read_values(call, keys, static_cast<Values*>(nullptr),
                                    std::make_index_sequence<std::tuple_size_v<Values>>());
          if (!values) return values.error();
          return std::apply([&](auto&... value) { return body(call, std::move(value)...); },
                            *values);
        },
        runs);
  }
  // Runs the command `name`, added before, on the writer of its "portName".
  void run_on_port_writer(std::string_view name);
  // The command of exactly `name`, or null. Allocates nothing.
  [[nodiscard]] const Command* find(std::string_view name) const;
  [[nodiscard]] std::size_t size() const { return commands_.size(); }

 private:
  template <class... A, std::size_t... I>
  static Result<std::tuple<A...>> read_values(
      const Call& call, const std::array<std::string_view, sizeof...(A)>& keys, std::tuple<A...>*,
      std::index_sequence<I...>) {
    return arguments(call.read<A>(keys[I])...);
  }

  std::unordered_map<std::string_view, Command> commands_;  // keys view names_
  std::vector<std::unique_ptr<std::string>> names_;
};

// The program's table: every subsystem's commands.
[[nodiscard]] CommandTable build_command_table();

}  // namespace vellox::app
