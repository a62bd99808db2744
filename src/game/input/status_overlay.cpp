/*
 * Draws the frame rate and the version label, and makes the label clickable. update() refreshes
 * the text and decides whether the label takes the mouse; input() then tracks hovering and opens
 * the version history. Hovering feeds back into the label's text and colour, and so into the box
 * used for hit tests.
 */
#include "game/input/status_overlay.h"

#include <cstdio>

#include "game/services/settings.h"
#include "platform/font.h"
#include "platform/host.h"

namespace umbra {
namespace {

constexpr float FPS_SIZE = 16.0f;
constexpr float VERSION_SIZE = 14.0f;
constexpr Color FPS_COLOR{0.75f, 1.0f, 0.75f};
constexpr Color VERSION_COLOR{1, 1, 1, 0.38f};
constexpr Color VERSION_HIGHLIGHT{1.0f, 0.7f, 0.9f, 0.95f};
constexpr Color VERSION_OUTLINE{0, 0, 0, 0.5f};

}  // namespace

// Draws both labels in view units, anchored to the lower-left corner.
class StatusOverlay::Labels : public Node {
 public:
  explicit Labels(StatusOverlay& owner) : owner_(owner) {}
  void draw(Canvas& canvas) override {
    Vec2 view = tree() ? tree()->view_size() : Vec2{1280, 720};
    if (owner_.fps_shown_) {
      TextStyle s;
      s.size = FPS_SIZE;
      s.color = FPS_COLOR;
      s.outline = 4;
      canvas.text({8, view.y - 46}, owner_.fps_text_, s);
    }
    TextStyle s;
    s.size = VERSION_SIZE;
    s.color = owner_.version_highlighted() ? VERSION_HIGHLIGHT : VERSION_COLOR;
    s.outline = 3;
    s.outline_color = VERSION_OUTLINE;
    // This position has to match version_rect(), or clicks would miss the words drawn here.
    canvas.text({10, view.y - 24}, owner_.version_text(), s);
  }

 private:
  StatusOverlay& owner_;
};

StatusOverlay::StatusOverlay(Settings& settings, Host& host)
    : CanvasLayer(LAYER, "StatusOverlay"), settings_(settings), host_(host) {
  set_process_mode(ProcessMode::Always);
  add<Labels>(*this);
  // The signal only reports later changes, so the starting value is read once here.
  fps_shown_ = settings_.v(settings::SHOW_FPS);
  settings_.show_fps_changed.connect(*this, [this](bool on) { fps_shown_ = on; });
}

std::string StatusOverlay::version_text() const {
  std::string text = "Alpha: " + settings_.version();
  // The box is measured from this text, so it widens while hovered and the pointer can move on to
  // the added words without leaving it.
  if (version_highlighted()) text += "  \u00b7 Version History";
  return text;
}

Rect2 StatusOverlay::version_rect() const {
  Vec2 view = tree() ? tree()->view_size() : Vec2{1280, 720};
  Vec2 size = Font::default_font().measure(version_text(), VERSION_SIZE);
  return {Vec2{10, view.y - 24}, size};
}

void StatusOverlay::update(float) {
  if (fps_shown_) {
    char buf[32];
    // Adding 0.5 before the cut rounds to the nearest whole number: 59.6 shows as 60.
    std::snprintf(buf, sizeof buf, "%d FPS", int(host_.frames_per_second() + 0.5));
    fps_text_ = buf;
  }
  // During play the label must not catch clicks meant for the arena.
  bool paused = tree() && tree()->paused();
  // False only during a wave that isn't paused; pausing the game makes the label clickable again.
  bool takes = !(settings_.in_wave && !paused);
  if (takes != takes_mouse_) {
    takes_mouse_ = takes;
    // Once the mouse is let through, input() returns early and would never notice the pointer
    // leaving, so the hover and its cursor are undone here.
    if (!takes_mouse_ && hovered_) {
      hovered_ = false;
      host_.set_pointing_cursor(false);
    }
  }
}

void StatusOverlay::input(const InputEvent& e) {
  if (!takes_mouse_) return;
  bool pointer = e.type == InputType::MouseMotion || e.type == InputType::MouseButton || e.type == InputType::Touch;
  if (!pointer) return;
  bool inside = version_rect().has_point(e.position);
  if (e.type == InputType::MouseMotion) {
    // The cursor is touched only when hovering changes, so plain motion elsewhere doesn't override
    // a cursor set by something else.
    if (hovered_ != inside) host_.set_pointing_cursor(inside);
    hovered_ = inside;
    return;
  }
  bool opens = (e.type == InputType::MouseButton && e.mouse_button == MouseButton::Left && e.pressed) ||
               (e.type == InputType::Touch && e.pressed);
  if (inside && opens) {
    // Only a press that opens the history is consumed; other events carry on.
    e.set_handled();
    settings_.open_version_history();
  }
}

}  // namespace umbra
