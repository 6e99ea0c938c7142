/*
 * Queues one page's events in order and bounds only the display data among them. A push adds an
 * entry, turns the oldest data into gaps while the total is over the limit, and tells the caller
 * whether to start a flush. The caller must then keep calling take until it returns an empty
 * batch, because only that makes the outbox idle again.
 */
#include "shell/event_outbox.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vellox::shell {

// The name is quoted and escaped here, but the payload is inserted as it is and must be JSON text;
// an empty one becomes null.
EventText encode_event(std::string_view name, std::string_view payload_json) {
  return std::make_shared<const std::string>(
      fmt::format(R"({{"event":{},"payload":{}}})", nlohmann::json(name).dump(),
                  payload_json.empty() ? std::string_view("null") : payload_json));
}

namespace {

// A port name that is not valid UTF-8 gets replacement characters; the default error handler would
// throw.
std::string gap_text(const DataSpan& span) {
  return nlohmann::json{{"event", kSerialDataDropped},
                        {"payload", {{"port", span.port}, {"bytes", span.bytes}, {"ts", span.ts}}}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool EventOutbox::push(EventText event) { return push_entry(Entry{std::move(event), false, {}}); }

bool EventOutbox::push_data(EventText event, DataSpan span) {
  return push_entry(Entry{std::move(event), true, std::move(span)});
}

// A data event larger than the whole limit is dropped at once and leaves a gap, so there is still
// something to flush.
bool EventOutbox::push_entry(Entry entry) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (entry.display_data) data_bytes_ += entry.text->size();
  entries_.push_back(std::move(entry));
  while (data_bytes_ > data_limit_) drop_oldest_data();
  if (flushing_) return false;
  flushing_ = true;
  return true;
}

void EventOutbox::drop_oldest_data() {
  auto oldest = entries_.begin();
  while (oldest != entries_.end() && !oldest->display_data) ++oldest;
  // No data entry is left, so the count is reset; otherwise the loop in push_entry would not end.
  if (oldest == entries_.end()) {
    data_bytes_ = 0;
    return;
  }
  data_bytes_ -= oldest->text->size();
  // Gaps right before it (no other event between) lie at the same place in
  // this port's stream: the loss is added to that port's gap.
  for (auto it = oldest; it != entries_.begin();) {
    --it;
    if (it->text) break;
    if (it->span.port == oldest->span.port) {
      // A gap of 100 bytes followed by a dropped chunk of 50 becomes a gap of 150. Its ts stays,
      // as the stamp of the first loss.
      it->span.bytes += oldest->span.bytes;
      entries_.erase(oldest);
      return;
    }
  }
  // The entry becomes a gap in its old place; its span already holds what the page will be told.
  oldest->text = nullptr;
  oldest->display_data = false;
}

std::vector<EventText> EventOutbox::take(std::size_t max_bytes) {
  std::lock_guard lock(mutex_);
  std::vector<EventText> batch;
  std::size_t size = 0;
  while (!entries_.empty()) {
    Entry& entry = entries_.front();
    // A gap's text is made only now, since the gap could still grow while it waited.
    EventText text =
        entry.text ? entry.text : std::make_shared<const std::string>(gap_text(entry.span));
    // With max_bytes 1000 and texts of 600, 300 and 200, the first two leave as 900 and the third
    // waits. A first text over the limit goes alone.
    if (!batch.empty() && size + text->size() > max_bytes) break;
    size += text->size();
    if (entry.display_data) data_bytes_ -= text->size();
    batch.push_back(std::move(text));
    entries_.pop_front();
  }
  if (batch.empty()) flushing_ = false;
  return batch;
}

void EventOutbox::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  entries_.clear();
  data_bytes_ = 0;
}

std::size_t EventOutbox::waiting_data_bytes() const {
  std::lock_guard lock(mutex_);
  return data_bytes_;
}

}  // namespace vellox::shell
