/*
 * Binds two commands to the notice subsystem: fetching the notice runs as a task, off the
 * event-loop thread, while opening a link runs on it.
 */
#include "app/notice_commands.hpp"

#include "app/command_table.hpp"
#include "notice/network_settings.hpp"
#include "notice/notice_fetch.hpp"
#include "notice/open_external_url.hpp"
#include "records/notice.hpp"

namespace vellox::app {

void register_notice_commands(CommandTable& table) {
  table.add(
      "get_notice",
      [](Call& call) -> Answer {
        auto notice = notice::fetch_notice(notice::notice_source(notice::network_settings()),
                                           call.app().version());
        // Having no notice is a normal result: the page gets null, not a rejection.
        if (!notice) return null_answer();
        return records::notice_to_json(*notice);
      },
      Runs::AsTask);

  table.add("open_external_url", {"url"}, [](Call&, std::string url) -> Answer {
    return to_answer(notice::open_external_url(url));
  });
}

}  // namespace vellox::app
