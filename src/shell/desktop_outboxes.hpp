#pragma once
// Each desktop window's events on their way to its page. Events from any
// thread wait in the window's outbox (event_outbox.hpp); the main loop hands
// them to the page one batch, one script evaluation, at a time, and the next
// once the page has taken the last, so a page that stops taking them leaves
// them waiting there. Every window is our own page and takes display data in
// its cheaper form.

#include <webkit2/webkit2.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "shell/event_outbox.hpp"

namespace vellox::shell::desktop {

// A window's page takes one batch per script evaluation, and a page drawn without compositing
// paints on the same thread between two of them: four times the outbox's batch keeps four ports at
// 1 MB/s to a few evaluations a second, well within what such a page takes.
inline constexpr std::size_t kWindowBatchBytes = 4 * kOutboxBatchBytes;

// {"kind":"events","events":[...]}: one batch of event texts for the page.
[[nodiscard]] std::string batch_message(const std::vector<EventText>& batch);

class DesktopOutboxes {
 public:
  // Main thread: the window `label` showing `view` starts taking events, or is gone.
  void open(const std::string& label, WebKitWebView* view);
  void close(const std::string& label);

  // Any thread; never waits on a page. An empty `label` means every window.
  void deliver(std::string_view label, std::string_view name, const std::string& payload_json);
  void deliver_display_data(std::string_view name, const core::DisplayData& data);

 private:
  struct Feed {
    WebKitWebView* view = nullptr;  // the window's; lives until close()
    std::shared_ptr<EventOutbox> outbox;
  };

  void post_flush(const std::string& label);
  // Sends the window's next batch; the page's taking it sends the one after. Main thread.
  void flush(const std::string& label);

  std::map<std::string, Feed> feeds_;  // main thread only
  std::mutex outboxes_mutex_;
  std::map<std::string, std::shared_ptr<EventOutbox>> outboxes_;  // guarded by outboxes_mutex_
};

}  // namespace vellox::shell::desktop
