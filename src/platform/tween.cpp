/*
 * Plays a list of steps arranged in numbered groups: the builder methods only append steps, and
 * advance() runs them later. Steps in one group start together, and the group lasts as long as its
 * longest step. begin_group() fires callbacks and lets property steps capture their start,
 * apply_group() feeds them eased progress, and leftover time flows into the next group or loop
 * pass. Callbacks may kill the tween, so playback looks at the state again after them. Tweens
 * advances them all and deletes only after its loop.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>

namespace umbra {
namespace {

constexpr float kBackC1 = 1.70158f;
constexpr float kBackC3 = kBackC1 + 1.0f;

// Four parabolas that meet at height 1. Since n1 is d1 squared, the first reaches 1 at t = 1 / d1;
// the second is centred on 1.5 / d1, so at its edges, 0.5 / d1 away, it gives 0.25 + 0.75 = 1.
float bounce_out(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// The "in" form of each curve; out and in-out are built from it by symmetry.
float ease_in(float t, Ease curve) {
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::Sine: return 1.0f - std::cos(t * PI * 0.5f);
    case Ease::Quad: return t * t;
    case Ease::Cubic: return t * t * t;
    case Ease::Quart: return t * t * t * t;
    // The formula gives 2^-10 rather than 0 at t = 0, hence the separate case.
    case Ease::Expo: return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
    // The two factors differ by exactly 1, so the curve ends at 1; before that it dips below 0, to
    // about -0.09 at t = 0.5.
    case Ease::Back: return kBackC3 * t * t * t - kBackC1 * t * t;
    case Ease::Elastic: {
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      constexpr float c4 = TAU / 3.0f;
      return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
    }
    case Ease::Bounce: return 1.0f - bounce_out(1.0f - t);
  }
  return t;
}

}  // namespace

float ease(float t, Ease curve, EaseMode mode) {
  // The ends are pinned so that every curve lands exactly on its goal.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (mode) {
    case EaseMode::In: return ease_in(t, curve);
    case EaseMode::Out: return 1.0f - ease_in(1.0f - t, curve);
    case EaseMode::InOut:
      // The first half is the "in" curve at half size, the second its mirror image. With Quad, t =
      // 0.25 gives 0.5 * 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
      return t < 0.5f ? 0.5f * ease_in(2.0f * t, curve) : 1.0f - 0.5f * ease_in(2.0f - 2.0f * t, curve);
  }
  return t;
}

// ------------------------------------------------------------------ Tween

Tween::Tween(Node& owner) : owner_(&owner) {}

namespace {

// Lerp that lands exactly on `to` at the end, which from + (to - from) * 1
// does not always do in floating point.
template <class T>
T mix(const T& from, const T& to, float k);
template <>
float mix(const float& from, const float& to, float k) {
  return k == 1.0f ? to : from + (to - from) * k;
}
template <>
Vec2 mix(const Vec2& from, const Vec2& to, float k) {
  return k == 1.0f ? to : from.lerp(to, k);
}
template <>
Color mix(const Color& from, const Color& to, float k) {
  return k == 1.0f ? to : from.lerp(to, k);
}

template <class T>
std::function<void(bool, float)> pointer_driver(T* target, std::optional<T> from, T to) {
  T start = from.value_or(T{});
  return [target, from, to, start](bool begin, float k) mutable {
    // Read again at every begin, so in a looping tween a step without a `from` starts each pass
    // from whatever the target holds by then.
    if (begin && !from) start = *target;
    *target = mix(start, to, k);
  };
}

template <class T>
std::function<void(bool, float)> setter_driver(std::function<void(T)> setter, T from, T to) {
  return [setter = std::move(setter), from, to](bool, float k) { setter(mix(from, to, k)); };
}

}  // namespace

Tween& Tween::add_step(Step step) {
  // Playback keeps references into steps_ while callbacks run, and an append could reallocate the
  // vector under them.
  assert(group_ == 0 && !group_begun_ && loops_done_ == 0 && "add steps before the tween first advances");
  if (steps_.empty()) {
    step.group = 0;
  } else {
    // Steps A, B marked parallel, then C get groups 0, 0 and 1. Group numbers never decrease along
    // the list, so each group is one contiguous range, which begin_group() relies on.
    step.group = steps_.back().group + ((next_parallel_ || all_parallel_) ? 0 : 1);
  }
  next_parallel_ = false;
  step.duration = std::max(step.duration, 0.0f);
  steps_.push_back(std::move(step));
  return *this;
}

Tween& Tween::property_step(float duration, std::function<void(bool, float)> drive) {
  Step step;
  step.duration = duration;
  // Copied now, so a later set_ease() leaves the steps already added alone.
  step.curve = curve_;
  step.mode = mode_;
  step.drive = std::move(drive);
  return add_step(std::move(step));
}

Tween& Tween::property(float* target, float to, float duration) {
  return property_step(duration, pointer_driver<float>(target, {}, to));
}
Tween& Tween::property(float* target, float from, float to, float duration) {
  return property_step(duration, pointer_driver<float>(target, from, to));
}
Tween& Tween::property(Vec2* target, Vec2 to, float duration) {
  return property_step(duration, pointer_driver<Vec2>(target, {}, to));
}
Tween& Tween::property(Vec2* target, Vec2 from, Vec2 to, float duration) {
  return property_step(duration, pointer_driver<Vec2>(target, from, to));
}
Tween& Tween::property(Color* target, Color to, float duration) {
  return property_step(duration, pointer_driver<Color>(target, {}, to));
}
Tween& Tween::property(Color* target, Color from, Color to, float duration) {
  return property_step(duration, pointer_driver<Color>(target, from, to));
}
Tween& Tween::property(std::function<void(float)> setter, float from, float to, float duration) {
  return property_step(duration, setter_driver<float>(std::move(setter), from, to));
}
Tween& Tween::property(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, float duration) {
  return property_step(duration, setter_driver<Vec2>(std::move(setter), from, to));
}
Tween& Tween::property(std::function<void(Color)> setter, Color from, Color to, float duration) {
  return property_step(duration, setter_driver<Color>(std::move(setter), from, to));
}

Tween& Tween::delay(float seconds) {
  Step step;
  step.duration = seconds;
  return add_step(std::move(step));
}

Tween& Tween::callback(std::function<void()> fn) {
  Step step;
  // Duration stays 0 and the call is made when its group begins, so a callback run parallel to a
  // long step fires at the start of that step.
  step.call = std::move(fn);
  return add_step(std::move(step));
}

Tween& Tween::parallel() {
  next_parallel_ = true;
  return *this;
}

Tween& Tween::set_parallel(bool on) {
  all_parallel_ = on;
  return *this;
}

Tween& Tween::set_ease(Ease curve, EaseMode mode) {
  curve_ = curve;
  mode_ = mode;
  return *this;
}

Tween& Tween::set_loops(int loops) {
  loops_ = std::max(loops, 0);
  return *this;
}

Tween& Tween::set_clock(TweenClock clock) {
  clock_ = clock;
  return *this;
}

void Tween::kill() {
  // A finished tween stays Finished; only a running one can become Killed.
  if (state_ == State::Running) state_ = State::Killed;
}

bool Tween::begin_group() {
  // The next group starts where the last one ended; advance() sets group_end_ to 0 to play from
  // the first step again.
  group_first_ = group_end_;
  group_end_ = group_first_;
  group_duration_ = 0;
  while (group_end_ < steps_.size() && steps_[group_end_].group == steps_[group_first_].group) {
    group_duration_ = std::max(group_duration_, steps_[group_end_].duration);
    ++group_end_;
  }
  group_begun_ = true;
  group_time_ = 0;
  for (size_t i = group_first_; i < group_end_; ++i) {
    Step& s = steps_[i];
    if (s.call) s.call();
    // A callback may kill its own tween.
    if (state_ != State::Running) return false;
    // A step with no duration jumps straight to its goal here, as there is no progress to divide
    // out.
    if (s.drive) s.drive(true, s.duration > 0 ? ease(0.0f, s.curve, s.mode) : 1.0f);
  }
  return true;
}

void Tween::apply_group(float group_time) {
  for (size_t i = group_first_; i < group_end_; ++i) {
    Step& s = steps_[i];
    if (!s.drive) continue;
    // Shorter steps of a parallel group stay at 1 while the longest one runs on.
    float p = s.duration > 0 ? std::min(group_time / s.duration, 1.0f) : 1.0f;
    s.drive(false, ease(p, s.curve, s.mode));
  }
}

bool Tween::advance(float dt) {
  if (state_ != State::Running) return false;
  Node* owner = owner_.get();
  if (!owner) {
    state_ = State::Killed;
    return false;
  }
  // Returns before any time is counted, so a paused owner freezes elapsed() as well as the steps.
  if (!owner->is_inside_tree() || !owner->can_process()) return true;
  if (steps_.empty()) {
    state_ = State::Finished;
    finished.emit();
    return false;
  }
  dt = std::max(dt, 0.0f);
  elapsed_ += dt;
  float remaining = dt;
  float time_this_pass = 0;  // time used since the current loop pass started in this call
  for (;;) {
    if (!group_begun_ && !begin_group()) return false;
    float t = group_time_ + remaining;
    if (t < group_duration_) {
      group_time_ = t;
      apply_group(t);
      return state_ == State::Running;
    }
    // Time beyond the group's end is carried over: with two steps of 0.1 s in sequence and dt
    // 0.15, the first completes and the second begins 0.05 s in.
    remaining = t - group_duration_;
    time_this_pass += group_duration_ - group_time_;
    // Infinite time puts progress at 1 for every step of the group, so each property lands on its
    // `to` value even when the frame overshoots.
    apply_group(std::numeric_limits<float>::infinity());
    if (state_ != State::Running) return false;
    group_begun_ = false;
    ++group_;
    if (group_end_ < steps_.size()) continue;

    ++loops_done_;
    loop_finished.emit(loops_done_);
    if (state_ != State::Running) return false;
    if (loops_ > 0 && loops_done_ >= loops_) {
      // Set before the signal, so handlers of `finished` already see is_running() as false.
      state_ = State::Finished;
      finished.emit();
      return false;
    }
    group_ = 0;
    group_end_ = 0;
    // A pass that took no time would repeat forever within one frame.
    if (time_this_pass <= 0.0f) return true;
    time_this_pass = 0;
  }
}

// ------------------------------------------------------------------ Tweens

Tween& Tweens::create(Node& owner) {
  tweens_.push_back(std::make_unique<Tween>(owner));
  return *tweens_.back();
}

void Tweens::process(float game_delta, float real_delta) {
  // Index loop: callbacks may create tweens, which may move the vector.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // The reference survives growth of the vector because each tween is its own heap object, and
    // nothing is erased until the loop has ended.
    Tween& t = *tweens_[i];
    t.advance(t.clock_ == TweenClock::Real ? real_delta : game_delta);
  }
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t->is_running(); });
}

void Tweens::kill_all() {
  // Only marks the tweens; process() removes them later, which lets a callback call this while
  // tweens are being advanced.
  for (auto& t : tweens_) t->kill();
}

void Tweens::kill_owned_by(const Node& owner) {
  for (auto& t : tweens_)
    if (t->owner_.get() == &owner) t->kill();
}

}  // namespace umbra
