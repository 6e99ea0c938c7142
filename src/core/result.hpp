#pragma once
// Errors as values. An `Error` carries the display text that reaches the user
// interface unchanged; `Result<T>` is either a value or an `Error`:
//   Result<VaultPath> parse(...) { if (bad) return Error{"Invalid path"}; return VaultPath{...}; }
//   auto p = parse(x); if (!p) return p.error(); use(*p);

#include <boost/system/result.hpp>

#include <stdexcept>
#include <string>
#include <utility>

namespace vellox {

struct Error {
  std::string text;

  Error() = default;
  // Explicit, so that a Result<std::string> built from a text is always a value.
  explicit Error(std::string t) : text(std::move(t)) {}
  friend bool operator==(const Error&, const Error&) = default;
};

// Called by Result::value() on an error; only tests and boundaries use value().
[[noreturn]] inline void throw_exception_from_error(const Error& e, const boost::source_location&) {
  throw std::runtime_error(e.text);
}

// boost::system::result with exactly two ways in: a value of T, or an Error.
template <class T = void>
class Result : public boost::system::result<T, Error> {
  using Base = boost::system::result<T, Error>;

 public:
  Result(T value) : Base(boost::system::in_place_value, std::move(value)) {}      // NOLINT
  Result(Error error) : Base(boost::system::in_place_error, std::move(error)) {}  // NOLINT
  template <class U>
  requires std::is_constructible_v<T, U&&> &&(!std::is_same_v<std::decay_t<U>, T>)&&(
      !std::is_same_v<std::decay_t<U>, Error>)&&(!std::is_same_v<std::decay_t<U>, Result>)
      Result(U&& value)  // NOLINT: a value convertible to T, such as a text literal
      : Base(boost::system::in_place_value, std::forward<U>(value)) {}
};

template <>
class Result<void> : public boost::system::result<void, Error> {
  using Base = boost::system::result<void, Error>;

 public:
  Result() : Base() {}
  Result(Error error) : Base(boost::system::in_place_error, std::move(error)) {}  // NOLINT
};

}  // namespace vellox
