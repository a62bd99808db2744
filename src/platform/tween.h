// Property animations bound to a node: a tween moves floats, points or colours
// from one value to another over time along an easing curve, waits, and calls
// back, as a sequence of steps (or steps run side by side).
//
//   auto& t = tree.tweens().create(*label);
//   t.set_ease(Ease::Back, EaseMode::Out).property(&label->scale, Vec2{1.2f, 1.2f}, 0.15f)
//    .property(&label->scale, Vec2{1, 1}, 0.1f).delay(0.5f).callback([=] { ... });
//
// Steps run one after another; parallel() makes the next step start with the
// previous one, and the pair ends when the longer one does. A property step
// without a `from` starts from the target's value when the step begins. Every
// property step ends exactly on its `to` value, whatever the curve.
//
// Time: Game clock tweens advance by the scaled frame delta, Real clock tweens
// by the unscaled one; both stand still while their owner cannot process (the
// game-wide pause, a disabled branch, outside the tree). A tween dies silently
// (no `finished`) when its owner is destroyed or it is killed; pointer targets
// should live in the owner so they never outlive it.
//
// Lifetime: Tweens owns its tweens and removes finished or killed ones at the
// end of process(); a Tween& is safe for the frame it was made in, a TweenRef
// after that. Build a tween fully in one go, before it first advances.
// Processing allocates nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/signal.h"

namespace umbra {

enum class Ease : uint8_t { Linear, Sine, Quad, Cubic, Quart, Expo, Back, Elastic, Bounce };
enum class EaseMode : uint8_t { In, Out, InOut };
enum class TweenClock : uint8_t { Game, Real };

// Eased progress: exactly 0 at t <= 0 and exactly 1 at t >= 1 for every curve;
// Back and Elastic leave [0, 1] in between.
float ease(float t, Ease curve, EaseMode mode);

class Tween : public Trackable {
 public:
  explicit Tween(Node& owner);

  // --- steps ----------------------------------------------------------------
  Tween& property(float* target, float to, float duration);
  Tween& property(float* target, float from, float to, float duration);
  Tween& property(Vec2* target, Vec2 to, float duration);
  Tween& property(Vec2* target, Vec2 from, Vec2 to, float duration);
  Tween& property(Color* target, Color to, float duration);
  Tween& property(Color* target, Color from, Color to, float duration);
  Tween& property(std::function<void(float)> setter, float from, float to, float duration);
  Tween& property(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, float duration);
  Tween& property(std::function<void(Color)> setter, Color from, Color to, float duration);
  Tween& delay(float seconds);
  Tween& callback(std::function<void()> fn);

  // --- shape -------------------------------------------------------------------
  // The next step starts together with the previous one.
  Tween& parallel();
  // From now on every step joins the group of the one before it.
  Tween& set_parallel(bool on = true);
  // Curve for the property steps added after this call (Linear at first).
  Tween& set_ease(Ease curve, EaseMode mode = EaseMode::Out);
  // How many times the steps run; 0 repeats forever. A loop with no duration
  // runs at most once per frame.
  Tween& set_loops(int loops);
  Tween& set_clock(TweenClock clock);

  // --- control -------------------------------------------------------------------
  // Stops at once where it is; `finished` is not raised.
  void kill();
  // True until the last loop ends or the tween is killed or loses its owner.
  bool is_running() const { return state_ == State::Running && owner_.get() != nullptr; }
  float elapsed() const { return elapsed_; }
  Node* owner() const { return owner_.get(); }

  Signal<> finished;
  Signal<int> loop_finished;  // loops completed so far

 private:
  friend class Tweens;
  enum class State : uint8_t { Running, Finished, Killed };
  struct Step {
    float duration = 0;
    int group = 0;
    Ease curve = Ease::Linear;
    EaseMode mode = EaseMode::Out;
    // Drives a property: `begin` captures the start value, `k` is eased progress.
    std::function<void(bool begin, float k)> drive;
    std::function<void()> call;
  };
  Tween& add_step(Step step);
  Tween& property_step(float duration, std::function<void(bool, float)> drive);
  // Advances by `dt` seconds; true while still running.
  bool advance(float dt);
  bool begin_group();
  void apply_group(float group_time);

  NodeRef<Node> owner_;
  std::vector<Step> steps_;
  State state_ = State::Running;
  TweenClock clock_ = TweenClock::Game;
  Ease curve_ = Ease::Linear;
  EaseMode mode_ = EaseMode::Out;
  bool next_parallel_ = false;
  bool all_parallel_ = false;
  int loops_ = 1;
  int loops_done_ = 0;
  // Playback position: group index, time into it, and the index range of its steps.
  int group_ = 0;
  size_t group_first_ = 0;
  size_t group_end_ = 0;
  float group_duration_ = 0;
  float group_time_ = 0;
  bool group_begun_ = false;
  float elapsed_ = 0;
};

// A checked reference to a tween: null once the tween is removed.
class TweenRef {
 public:
  TweenRef() = default;
  TweenRef(Tween& t) : ptr_(&t), life_(t.life_token()) {}
  Tween* get() const { return life_.expired() ? nullptr : ptr_; }
  Tween* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool is_running() const { return get() && ptr_->is_running(); }
  void kill() {
    if (Tween* t = get()) t->kill();
  }

 private:
  Tween* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

class Tweens {
 public:
  Tweens() = default;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  Tween& create(Node& owner);
  // Advances every tween made before this call; ones made during it (from a
  // callback) start next frame. Then drops the finished and the dead.
  void process(float game_delta, float real_delta);
  void kill_all();
  void kill_owned_by(const Node& owner);
  // Tweens not yet removed (running ones and those ending this frame).
  size_t size() const { return tweens_.size(); }

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace umbra
