/*
 * Moves connections between waiting, served and closing under one mutex, in a State shared by the
 * room and its places. admit files a newcomer's closer under a rising id, serve takes that closer
 * out of the map, and wait_again puts it back. Because each Place holds the State by shared
 * pointer, it can still leave after the room object is gone.
 */
#include "core/connection_room.hpp"

#include <utility>

namespace vellox::core {

ConnectionRoom::ConnectionRoom(std::size_t capacity) : state_(std::make_shared<State>(capacity)) {}

bool ConnectionRoom::has_room() const {
  std::lock_guard lock(state_->mutex);
  const State& s = *state_;
  // With capacity 2, two waiting and two still closing, the answer is false until a place leaves.
  return s.waiting.size() + s.served < s.capacity ||
         (!s.waiting.empty() && s.closing.size() < s.capacity);
}

ConnectionRoom::Place ConnectionRoom::admit(Closer close) {
  Closer oldest;
  uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.waiting.size() + s.served >= s.capacity && !s.waiting.empty()) {
      auto first = s.waiting.begin();
      oldest = std::move(first->second);
      s.closing.insert(first->first);
      s.waiting.erase(first);
    }
    id = s.next_id++;
    s.waiting.emplace(id, std::move(close));
  }
  // Called after the lock is released, so a closer that leads back into the room cannot deadlock
  // on the mutex.
  if (oldest) oldest();
  return Place(state_, id);
}

ConnectionRoom::Place::Place(std::shared_ptr<State> state, uint64_t id)
    : state_(std::move(state)), id_(id), where_(Where::Waiting) {}

ConnectionRoom::Place::Place(Place&& other) noexcept
    : state_(std::move(other.state_)),
      id_(other.id_),
      close_(std::move(other.close_)),
      where_(std::exchange(other.where_, Where::Gone)) {}

ConnectionRoom::Place& ConnectionRoom::Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    leave();
    state_ = std::move(other.state_);
    id_ = other.id_;
    close_ = std::move(other.close_);
    where_ = std::exchange(other.where_, Where::Gone);
  }
  return *this;
}

bool ConnectionRoom::Place::serve() {
  if (where_ == Where::Served) return true;
  if (where_ == Where::Gone) return false;
  std::lock_guard lock(state_->mutex);
  auto it = state_->waiting.find(id_);
  if (it == state_->waiting.end()) return false;  // in closing until it leaves
  close_ = std::move(it->second);
  state_->waiting.erase(it);
  ++state_->served;
  where_ = Where::Served;
  return true;
}

void ConnectionRoom::Place::wait_again() {
  if (where_ != Where::Served) return;
  std::lock_guard lock(state_->mutex);
  --state_->served;
  // A fresh id sorts last in the map, whose first entry is the one admit closes.
  id_ = state_->next_id++;
  state_->waiting.emplace(id_, std::move(close_));
  where_ = Where::Waiting;
}

void ConnectionRoom::Place::leave() {
  if (where_ == Where::Gone) return;
  std::lock_guard lock(state_->mutex);
  if (where_ == Where::Served) {
    --state_->served;
  } else if (state_->waiting.erase(id_) == 0) {
    // An id no longer in waiting was chosen by admit; removing it here lets has_room count one
    // close fewer.
    state_->closing.erase(id_);
  }
  where_ = Where::Gone;
  close_ = nullptr;
}

}  // namespace vellox::core
