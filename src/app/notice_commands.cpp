#include "app/notice_commands.hpp"

#include "app/command_table.hpp"
#include "notice/network_settings.hpp"
#include "notice/notice_fetch.hpp"
#include "notice/open_external_url.hpp"
#include "records/notice.hpp"

namespace vellox::notice {

void register_commands(core::CommandTable& table) {
  table.add(
      "get_notice",
      [](core::Call& call) -> core::Answer {
        auto notice = fetch_notice(notice_source(network_settings()), call.app().version());
        if (!notice) return core::null_answer();
        return records::notice_to_json(*notice);
      },
      core::Runs::AsTask);

  table.add("open_external_url", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("url"));
    if (!args) return args.error();
    auto& [url] = *args;
    return core::to_answer(open_external_url(url));
  });
}

}  // namespace vellox::notice
