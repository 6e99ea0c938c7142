#pragma once
// One window's events on their way to its page. Any thread adds events and
// never waits on the page; the front-end takes them in batches, one batch out
// at a time. While the page keeps up it gets every event. When the display
// data ("serial-data") waiting for it exceeds the data limit, the oldest of it
// is dropped and a "serial-data-dropped" event {port, bytes, ts} takes its
// place in the stream (bytes: how many received bytes the page missed, ts: the
// stamp of the first missed chunk); other events are never dropped.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vellox::shell {

inline constexpr std::string_view kSerialDataDropped = "serial-data-dropped";

// How much display data may wait for one page, as encoded event text: our own pages take each
// received byte as base64 text, about 1.33 characters, so this is about 3 MiB of received bytes,
// about 0.75 s of four ports at 1 MB/s, enough to ride out a page's garbage collection or a busy
// frame without a gap. (A client that takes the records, at four characters a byte or more, gets
// a quarter of that.)
inline constexpr std::size_t kOutboxDataLimit = 4 * 1024 * 1024;
// How much event text one batch carries at most (a batch holds at least one event).
inline constexpr std::size_t kOutboxBatchBytes = 256 * 1024;

// {"event":<name>,"payload":<payload>}: one event's text, encoded once per emit
// and shared by every window that gets it.
[[nodiscard]] std::shared_ptr<const std::string> encode_event(std::string_view name,
                                                              std::string_view payload_json);

using EventText = std::shared_ptr<const std::string>;

// What a display data event stands for, told to the page if it is dropped.
struct DataSpan {
  std::string port;
  uint64_t bytes = 0;
  uint64_t ts = 0;
};

class EventOutbox {
 public:
  explicit EventOutbox(std::size_t data_limit = kOutboxDataLimit) : data_limit_(data_limit) {}

  // Queues one event that is never dropped. True when the caller must start a
  // flush: nothing was queued or out before. Events pushed after close() are
  // discarded.
  bool push(EventText event);
  // The same for display data, which `span` describes.
  bool push_data(EventText event, DataSpan span);

  // The next batch, in order: at least one event, then more while the batch
  // stays within `max_bytes`. Empty when nothing waits; the outbox is then idle
  // and the next push asks for a flush again.
  [[nodiscard]] std::vector<EventText> take(std::size_t max_bytes);

  // The page is gone: drops what waits and discards later pushes.
  void close();

  // Encoded display data waiting (for tests and diagnostics).
  [[nodiscard]] std::size_t waiting_data_bytes() const;

 private:
  struct Entry {
    EventText text;  // null for a gap
    bool display_data = false;
    DataSpan span;  // display data's, or a gap's: its port, missed bytes and first stamp
  };

  bool push_entry(Entry entry);
  void drop_oldest_data();  // mutex_ held

  const std::size_t data_limit_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;    // guarded by mutex_
  std::size_t data_bytes_ = 0;  // guarded by mutex_
  bool flushing_ = false;       // guarded by mutex_
  bool closed_ = false;         // guarded by mutex_
};

}  // namespace vellox::shell
