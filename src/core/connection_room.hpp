#pragma once
// The connections that one listener holds at once: each is either waiting on
// its peer (for its request, an HTTP request header or a WebSocket handshake,
// or to take an answer) or being served. When the room is full, taking in a
// newcomer closes the oldest waiting connection, so a crowd of peers that
// connect and never finish their request, or never read their answers, keeps
// nobody out: a peer that sends its request at once is served at once. A
// connection being served is never closed to make room. Thread-safe; a Place
// belongs to one connection and is used on its strand.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace vellox::core {

class ConnectionRoom {
 public:
  // Closes a connection that has to make room. Runs on the thread that takes
  // the newcomer in, outside the room's lock; it must not block (it posts the
  // close to the connection's strand) and may run after the connection ended.
  using Closer = std::function<void()>;

  class Place;

  explicit ConnectionRoom(std::size_t capacity);

  // Whether a connection accepted now would be taken in: a place is free, or a
  // waiting connection can be closed for it while fewer than `capacity`
  // closes are still under way. A listener accepts only then; until then
  // newcomers wait in the system's backlog.
  [[nodiscard]] bool has_room() const;

  // Takes in a connection just accepted, as waiting for its request. When the
  // room is full the oldest waiting connection is closed first. A newcomer is
  // never turned away here, so when the last waiting one began to be served
  // since has_room(), the room holds one over its capacity until one leaves.
  [[nodiscard]] Place admit(Closer close);

 private:
  struct State {
    explicit State(std::size_t capacity) : capacity(capacity) {}
    const std::size_t capacity;
    std::mutex mutex;
    uint64_t next_id = 0;                // guarded by mutex
    std::map<uint64_t, Closer> waiting;  // guarded by mutex; by age, oldest first
    std::set<uint64_t> closing;          // guarded by mutex; closed to make room, not yet gone
    std::size_t served = 0;              // guarded by mutex
  };

  const std::shared_ptr<State> state_;
};

// One connection's place in the room, from its acceptance until it ends.
// Leaves the room when destroyed. Move-only.
class ConnectionRoom::Place {
 public:
  Place(Place&& other) noexcept;
  Place& operator=(Place&& other) noexcept;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() { leave(); }

  // The request is in: the connection is served from now on and is no longer
  // closed to make room. False when it has already been chosen to make room;
  // its closer is then on the way and the caller ends the connection.
  [[nodiscard]] bool serve();
  // Served, and waiting on its peer again: to take the answer being sent, or
  // for its next request (a kept-alive connection). From now on it is the
  // newest waiting connection.
  void wait_again();
  // Gives up the place now.
  void leave();

 private:
  friend class ConnectionRoom;
  Place(std::shared_ptr<State> state, uint64_t id);

  enum class Where { Waiting, Served, Gone };

  std::shared_ptr<State> state_;
  uint64_t id_ = 0;  // while Waiting: the key in waiting (or in closing, once chosen)
  Closer close_;     // while Served; in waiting while Waiting
  Where where_ = Where::Gone;
};

}  // namespace vellox::core
