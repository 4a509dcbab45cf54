#pragma once
// Held state and one-frame edges of a set of buttons fed by several sources
// (a key can be held by the keyboard and by a pad button at once: it is up
// only when every source lets go).
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace racer {

template <size_t N>
class ButtonStates {
 public:
  struct Event {
    size_t button;
    uint8_t sourceBit;  ///< one bit per source
    bool down;
  };

  void queue(size_t button, uint8_t sourceBit, bool down) { queue_.push_back({button, sourceBit, down}); }

  /// Applies the queued events. A button changes at most once per frame, so a press and
  /// release queued together show as "down" this frame and "up" the next; the rest of
  /// that button's events wait for the next frame.
  void apply() {
    std::bitset<N> changed;
    std::vector<Event> later;
    for (const Event& e : queue_) {
      if (changed[e.button]) {
        later.push_back(e);
        continue;
      }
      const bool was = sources_[e.button] != 0;
      if (e.down)
        sources_[e.button] |= e.sourceBit;
      else
        sources_[e.button] &= static_cast<uint8_t>(~e.sourceBit);
      const bool now = sources_[e.button] != 0;
      if (now != was) {
        (now ? down_ : up_).set(e.button);
        changed.set(e.button);
      }
    }
    queue_.swap(later);
  }
  void clearEdges() {
    down_.reset();
    up_.reset();
  }
  /// Lets go of everything held (focus lost): up edges for what was down.
  void releaseAll() {
    queue_.clear();
    for (size_t i = 0; i < N; ++i) {
      if (sources_[i] != 0) up_.set(i);
      sources_[i] = 0;
    }
  }

  bool held(size_t b) const { return sources_[b] != 0; }
  bool heldBy(size_t b, uint8_t sourceMask) const { return (sources_[b] & sourceMask) != 0; }
  bool wentDown(size_t b) const { return down_[b]; }
  bool wentUp(size_t b) const { return up_[b]; }
  bool anyHeld() const {
    for (uint8_t s : sources_)
      if (s) return true;
    return false;
  }
  bool anyDown() const { return down_.any(); }

 private:
  uint8_t sources_[N] = {};
  std::bitset<N> down_, up_;
  std::vector<Event> queue_;
};

}  // namespace racer
