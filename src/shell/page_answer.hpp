#pragma once
// A page call's answer as both front-ends carry it back to the page: the
// command's JSON answer, or its rejection's display text as a JSON string
// (ill-formed UTF-8 replaced, so it always is one). Pure function; any thread.

#include <string>

#include "core/responder.hpp"

namespace vellox::shell {

struct PageAnswer {
  bool ok = false;   // a success; the bridge answers 200, else 400
  std::string body;  // JSON text
};

[[nodiscard]] PageAnswer page_answer(core::Answer answer);

}  // namespace vellox::shell
