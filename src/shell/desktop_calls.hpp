#pragma once
// A desktop page's message to the script message handler "ipc",
// {"cmd":<name>,"args":<arguments>,"id":<number>}, as the page call it asks
// for, and the reply its page gets, {"kind":"reply","id","ok","value"}, the
// value being the answer as the bridge also sends it (page_answer.hpp). Pure
// functions; any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/responder.hpp"
#include "shell/application.hpp"

namespace vellox::shell::desktop {

// The call `message` asks for, made by the window `label` showing the page at
// `page_uri` (a page outside the asset scheme calls as a foreign origin); its
// answer goes to `send_reply` as the reply message. None for a message of
// another shape, which is ignored. Arguments left out count as none given.
[[nodiscard]] std::optional<PageCall> page_call_of(
    std::string_view message, const std::string& label, std::string_view page_uri,
    std::function<void(std::string reply)> send_reply);

[[nodiscard]] std::string reply_message(uint64_t id, core::Answer answer);

}  // namespace vellox::shell::desktop
