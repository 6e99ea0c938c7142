#pragma once
// A record's one list of fields, in declaration order: each field's key, its
// presence, and how its value is read and written. The readers of
// record_reader.hpp and the writer of record_writer.hpp both work from it, so
// a record names each of its fields once. Pure values; any thread.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "records/field_readers.hpp"
#include "records/field_writers.hpp"
#include "records/json_text_reader.hpp"
#include "records/json_writer.hpp"

namespace vellox::records {

enum class Presence {
  Required,    // must be given; always written
  Positional,  // optional; in the array form still given, as null when absent; written as null
  Defaulted,   // optional; may be left off the end of the array form; written only when present
};

template <class R>
struct FieldShape {
  std::string_view key;
  Presence presence;
  Result<> (*from_text)(JsonTextReader&, R&);
  Result<> (*from_value)(const nlohmann::json&, R&);
  void (*to_json)(JsonWriter&, const R&);
  bool (*has_value)(const R&);
  // Takes a value of the field's kind for the tolerant reader (false: not of
  // its kind); null for a kind that has no `take_scalar`.
  bool (*from_scalar)(JsonScalar&, R&);
};

template <class R, std::size_t N>
struct RecordShape {
  static_assert(N <= 32);
  std::string_view expectation;  // "struct Comment"
  std::array<FieldShape<R>, N> fields;

  // "struct Comment with 6 elements", as a wrong-length array form is told.
  [[nodiscard]] std::string length_expectation() const {
    return fmt::format("{} with {} elements", expectation, N);
  }

  // The fewest elements of the array form: up to the last non-defaulted field.
  [[nodiscard]] constexpr std::size_t min_length() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].presence != Presence::Defaulted) n = i + 1;
    }
    return n;
  }
};

namespace detail {

template <class R, auto Member>
Result<> member_from_text(JsonTextReader& reader, R& record) {
  return read_field(reader, record.*Member);
}

template <class R, auto Member>
Result<> member_from_value(const nlohmann::json& value, R& record) {
  return read_field(value, record.*Member);
}

template <class R, auto Member>
void member_to_json(JsonWriter& writer, const R& record) {
  write_field(writer, record.*Member);
}

template <class R, auto Member>
bool member_has_value(const R& record) {
  return field_has_value(record.*Member);
}

template <class R, auto Member>
bool member_from_scalar(JsonScalar& found, R& record) {
  return take_scalar(found, record.*Member);
}

template <class R>
using ScalarTaker = bool (*)(JsonScalar&, R&);

template <class R, auto Member>
constexpr ScalarTaker<R> scalar_taker() {
  if constexpr (requires(JsonScalar & found, R & record) { take_scalar(found, record.*Member); }) {
    return &member_from_scalar<R, Member>;
  } else {
    return nullptr;
  }
}

}  // namespace detail

// One field of record R stored in `Member`, read and written by the kind of its type.
template <class R, auto Member>
constexpr FieldShape<R> field(std::string_view key, Presence presence) {
  return {key,
          presence,
          &detail::member_from_text<R, Member>,
          &detail::member_from_value<R, Member>,
          &detail::member_to_json<R, Member>,
          &detail::member_has_value<R, Member>,
          detail::scalar_taker<R, Member>()};
}

}  // namespace vellox::records
