/*
 * Registers open_external_url, whose handler answers with the argument's error when "url" cannot
 * be read and otherwise with the opener's converted result.
 */
#include "notice/commands.hpp"

#include "core/command_table.hpp"
#include "notice/open_external_url.hpp"

namespace vellox::notice {

void register_commands(core::CommandTable& table) {
  table.add("open_external_url", [](core::Call& call) -> core::Answer {
    auto url = call.text("url");
    if (!url) return url.error();
    return core::to_answer(open_external_url(*url));
  });
}

}  // namespace vellox::notice
