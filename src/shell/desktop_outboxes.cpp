/*
 * Moves events from any thread to the windows' pages. Delivering encodes an event once and pushes
 * it to the matching outboxes; a push that finds an outbox idle posts a flush to the main loop. A
 * flush sends one batch and its completion callback flushes again, until an empty take ends the
 * chain. Two maps share each outbox: one under the mutex for delivering threads, one without a
 * lock for the main thread.
 */
#include "shell/desktop_outboxes.hpp"

#include <utility>

#include "shell/desktop_loop.hpp"
#include "shell/desktop_page.hpp"

namespace vellox::shell::desktop {
namespace {

// What the page's taking a batch hands back: whose outbox to flush next.
struct FlushTarget {
  DesktopOutboxes* outboxes;  // lives for the process
  std::string label;
};

}  // namespace

std::string batch_message(const std::vector<EventText>& batch) {
  std::string message = R"({"kind":"events","events":[)";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (i > 0) message += ',';
    message += *batch[i];
  }
  message += "]}";
  return message;
}

void DesktopOutboxes::open(const std::string& label, WebKitWebView* view) {
  auto outbox = std::make_shared<EventOutbox>();
  feeds_[label] = Feed{view, outbox};
  std::lock_guard lock(outboxes_mutex_);
  outboxes_[label] = std::move(outbox);
}

// A delivering thread may hold the mutex, so the outbox is closed and removed under it. With the
// feed erased too, a flush that comes later finds no view and stops.
void DesktopOutboxes::close(const std::string& label) {
  {
    std::lock_guard lock(outboxes_mutex_);
    if (auto it = outboxes_.find(label); it != outboxes_.end()) {
      it->second->close();
      outboxes_.erase(it);
    }
  }
  feeds_.erase(label);
}

void DesktopOutboxes::deliver(std::string_view label, std::string_view name,
                              const std::string& payload_json) {
  const EventText event = encode_event(name, payload_json);
  std::lock_guard lock(outboxes_mutex_);
  for (auto& [window_label, outbox] : outboxes_) {
    if (!label.empty() && window_label != label) continue;
    if (outbox->push(event)) post_flush(window_label);
  }
}

void DesktopOutboxes::deliver_display_data(std::string_view name, const core::DisplayData& data) {
  const EventText event = encode_event(name, data.bytes_json);
  std::lock_guard lock(outboxes_mutex_);
  for (auto& [window_label, outbox] : outboxes_) {
    if (outbox->push_data(event, DataSpan{data.port, data.bytes, data.ts})) {
      post_flush(window_label);
    }
  }
}

// Only queues the flush, so callers may hold outboxes_mutex_ and be on any thread; feeds_ is read
// later, on the main loop.
void DesktopOutboxes::post_flush(const std::string& label) {
  post_to_main([this, label] { flush(label); });
}

void DesktopOutboxes::flush(const std::string& label) {
  auto it = feeds_.find(label);
  if (it == feeds_.end()) return;
  // The limit is 4 * 256 KiB = 1 MiB of event text. An empty batch also marks the outbox idle, so
  // the next push posts a new flush.
  const auto batch = it->second.outbox->take(kWindowBatchBytes);
  if (batch.empty()) return;
  send_to_page(
      it->second.view, batch_message(batch),
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<FlushTarget> target(static_cast<FlushTarget*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error);
        // A failed evaluation counts as taken: the batch is not sent again and the next one
        // follows.
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        target->outboxes->flush(target->label);
      },
      std::make_unique<FlushTarget>(FlushTarget{this, label}).release());
}

}  // namespace vellox::shell::desktop
