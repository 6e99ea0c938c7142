/*
 * Translates between a page's JSON messages and the application's calls. page_call_of checks the
 * message and binds its id into the responder, so that reply_message can put the same id on the
 * answer whenever it comes.
 */
#include "shell/desktop_calls.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shell/desktop_assets.hpp"
#include "shell/page_answer.hpp"

namespace vellox::shell::desktop {

std::optional<PageCall> page_call_of(std::string_view message, const std::string& label,
                                     std::string_view page_uri,
                                     std::function<void(std::string reply)> send_reply) {
  // With exceptions turned off, malformed JSON yields a discarded value, which fails the is_object
  // test below.
  auto parsed = nlohmann::json::parse(message, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    return std::nullopt;
  }
  const uint64_t id = parsed.value("id", uint64_t{0});
  const PageOrigin origin = page_uri.starts_with(kOwnPrefix)
                                ? PageOrigin::own()
                                : PageOrigin::foreign(std::string(page_uri));
  auto args = parsed.contains("args") ? parsed["args"] : nlohmann::json::object();
  core::Responder responder([id, send_reply = std::move(send_reply)](core::Answer answer) {
    send_reply(reply_message(id, std::move(answer)));
  });
  return PageCall{parsed["cmd"].get<std::string>(),
                  std::move(args),
                  label,
                  label,
                  origin,
                  std::move(responder)};
}

std::string reply_message(uint64_t id, core::Answer answer) {
  const PageAnswer reply = page_answer(std::move(answer));
  // The body goes in unquoted and must already be JSON text: a body of [1] gives "value":[1].
  return fmt::format(R"({{"kind":"reply","id":{},"ok":{},"value":{}}})", id, reply.ok, reply.body);
}

}  // namespace vellox::shell::desktop
