#pragma once
// The open clients of the WebSocket server, of every listener there has been,
// bounded: a client takes a seat before its handshake is answered and holds it
// until its connection is gone; with every seat taken a newcomer is refused
// before it becomes a client. Each open client holds a descriptor, so the
// bound keeps a crowd of local scripts from taking all of the program's.
// Thread-safe.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace vellox::ws_server {

// Open scripting clients at once.
inline constexpr std::size_t kMaxClients = 64;

class ClientSeats {
 public:
  class Seat;

  explicit ClientSeats(std::size_t capacity = kMaxClients) : capacity_(capacity) {}

  // A free seat, or none when all are taken.
  [[nodiscard]] static std::optional<Seat> try_take(const std::shared_ptr<ClientSeats>& seats);

 private:
  const std::size_t capacity_;
  std::atomic<std::size_t> taken_{0};
};

// One client's seat; given back when destroyed. Move-only.
class ClientSeats::Seat {
 public:
  Seat(Seat&& other) noexcept = default;
  Seat& operator=(Seat&& other) noexcept {
    std::swap(seats_, other.seats_);
    return *this;
  }
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;
  ~Seat() {
    if (seats_) seats_->taken_.fetch_sub(1);
  }

 private:
  friend class ClientSeats;
  explicit Seat(std::shared_ptr<ClientSeats> seats) : seats_(std::move(seats)) {}

  std::shared_ptr<ClientSeats> seats_;
};

inline std::optional<ClientSeats::Seat> ClientSeats::try_take(
    const std::shared_ptr<ClientSeats>& seats) {
  std::size_t taken = seats->taken_.load();
  do {
    if (taken >= seats->capacity_) return std::nullopt;
  } while (!seats->taken_.compare_exchange_weak(taken, taken + 1));
  return Seat(seats);
}

}  // namespace vellox::ws_server
