// Typed events. A listener that may go away connects through a Trackable
// (every Node is one): its slots are skipped and dropped once it is destroyed,
// so no callback dangles after a screen is rebuilt. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace umbra {

// Anything whose lifetime listeners and handles can observe.
class Trackable {
 public:
  Trackable() : life_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) : life_(std::make_shared<char>(0)) {}
  Trackable& operator=(const Trackable&) { return *this; }
  virtual ~Trackable() = default;

  std::weak_ptr<void> life_token() const { return life_; }

 private:
  std::shared_ptr<char> life_;
};

using ConnectionId = uint64_t;

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  // Untracked connection: lives until disconnected or the signal goes.
  ConnectionId connect(Callback fn) { return add(std::weak_ptr<void>(), false, std::move(fn)); }
  // Tracked connection: dropped when `listener` is destroyed.
  ConnectionId connect(const Trackable& listener, Callback fn) {
    return add(listener.life_token(), true, std::move(fn));
  }
  void disconnect(ConnectionId id) {
    for (auto& s : slots_)
      if (s.id == id) s.fn = nullptr;
    compact_if_idle();
  }
  void disconnect_all() {
    for (auto& s : slots_) s.fn = nullptr;
    compact_if_idle();
  }
  bool is_connected(ConnectionId id) const {
    for (auto& s : slots_)
      if (s.id == id && s.fn && !(s.tracked && s.life.expired())) return true;
    return false;
  }
  size_t connection_count() const {
    size_t n = 0;
    for (auto& s : slots_)
      if (s.fn && !(s.tracked && s.life.expired())) ++n;
    return n;
  }

  // Slots connected during an emit are not called by it; slots disconnected
  // during it are skipped.
  void emit(Args... args) {
    ++emitting_;
    size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!slots_[i].fn) continue;
      if (slots_[i].tracked && slots_[i].life.expired()) {
        slots_[i].fn = nullptr;
        continue;
      }
      // Keep the listener alive for the call's duration.
      auto hold = slots_[i].life.lock();
      Callback fn = slots_[i].fn;
      fn(args...);
    }
    --emitting_;
    compact_if_idle();
  }

 private:
  struct Slot {
    ConnectionId id;
    std::weak_ptr<void> life;
    bool tracked;
    Callback fn;
  };

  ConnectionId add(std::weak_ptr<void> life, bool tracked, Callback fn) {
    ConnectionId id = ++next_id_;
    slots_.push_back(Slot{id, std::move(life), tracked, std::move(fn)});
    return id;
  }
  void compact_if_idle() {
    if (emitting_ > 0) return;
    std::erase_if(slots_, [](const Slot& s) { return !s.fn || (s.tracked && s.life.expired()); });
  }

  std::vector<Slot> slots_;
  ConnectionId next_id_ = 0;
  int emitting_ = 0;
};

}  // namespace umbra
