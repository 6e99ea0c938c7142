#include "shell/event_outbox.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vellox::shell {

EventText encode_event(std::string_view name, std::string_view payload_json) {
  return std::make_shared<const std::string>(
      fmt::format(R"({{"event":{},"payload":{}}})", nlohmann::json(name).dump(),
                  payload_json.empty() ? std::string_view("null") : payload_json));
}

namespace {

// What a dropped "serial-data" event carried: its port, byte count and stamp.
struct DroppedChunk {
  std::string port;
  uint64_t bytes = 0;
  uint64_t ts = 0;
};

DroppedChunk describe_chunk(const std::string& event_text) {
  DroppedChunk chunk;
  const auto event = nlohmann::json::parse(event_text, nullptr, false);
  if (!event.is_object() || !event.contains("payload") || !event["payload"].is_object()) {
    return chunk;
  }
  const auto& payload = event["payload"];
  chunk.port = payload.value("port", std::string());
  chunk.ts = payload.value("ts", uint64_t{0});
  // "0D 0A": two digits per byte, single spaces between.
  const std::string hex = payload.value("hex", std::string());
  chunk.bytes = hex.empty() ? 0 : (hex.size() + 1) / 3;
  return chunk;
}

std::string gap_text(const std::string& port, uint64_t bytes, uint64_t ts) {
  return nlohmann::json{{"event", kSerialDataDropped},
                        {"payload", {{"port", port}, {"bytes", bytes}, {"ts", ts}}}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool EventOutbox::push(EventText event, bool display_data) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (display_data) data_bytes_ += event->size();
  entries_.push_back(Entry{std::move(event), display_data, {}, 0, 0});
  while (data_bytes_ > data_limit_) drop_oldest_data();
  if (flushing_) return false;
  flushing_ = true;
  return true;
}

void EventOutbox::drop_oldest_data() {
  auto oldest = entries_.begin();
  while (oldest != entries_.end() && !oldest->display_data) ++oldest;
  if (oldest == entries_.end()) {
    data_bytes_ = 0;
    return;
  }
  data_bytes_ -= oldest->text->size();
  DroppedChunk chunk = describe_chunk(*oldest->text);
  // Gaps right before it (no other event between) lie at the same place in
  // this port's stream: the loss is added to that port's gap.
  for (auto it = oldest; it != entries_.begin();) {
    --it;
    if (it->text) break;
    if (it->port == chunk.port) {
      it->bytes += chunk.bytes;
      entries_.erase(oldest);
      return;
    }
  }
  *oldest = Entry{nullptr, false, std::move(chunk.port), chunk.bytes, chunk.ts};
}

std::vector<EventText> EventOutbox::take(std::size_t max_bytes) {
  std::lock_guard lock(mutex_);
  std::vector<EventText> batch;
  std::size_t size = 0;
  while (!entries_.empty()) {
    Entry& entry = entries_.front();
    EventText text =
        entry.text
            ? entry.text
            : std::make_shared<const std::string>(gap_text(entry.port, entry.bytes, entry.ts));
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
