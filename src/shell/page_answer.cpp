/*
 * Turns a command's answer into a success flag and a JSON body, moving successful text through
 * unchanged.
 */
#include "shell/page_answer.hpp"

#include <nlohmann/json.hpp>

namespace vellox::shell {

PageAnswer page_answer(core::Answer answer) {
  if (answer) return {true, std::move(*answer)};
  return {false, nlohmann::json(answer.error().text)
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace vellox::shell
