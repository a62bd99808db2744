// A title-screen menu entry: a glowing memory orb, a focusable circular
// button that bobs about its home, brightens when it is the current entry,
// dims and drifts outward when another one is, and can be swallowed toward
// a point. It draws its own sprite or a drawn orb with its label; it wears
// no button styles.
//
// Lifetime: made and laid out by the title screen, which sets `home`,
// `outward`, `active`, `dim`, `absorb` and `absorb_to`; it lives under the
// screen's orb layer until the orbs are rebuilt. The Art and Settings it is
// given outlive it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/buttons.h"

namespace umbra {

class Art;
class Settings;
class Picture;
class Texture;

struct MemoryOrbDesc {
  std::string id;
  std::string label_text;
  Color tint = Color::white();
  float radius = 72.0f;
  float tau = 0.0f;  // the orb's own clock at creation (desynchronises the bobbing)
  Art* art = nullptr;
  Settings* settings = nullptr;  // nullptr: full flashes
};

class MemoryOrb : public BaseButton {
 public:
  explicit MemoryOrb(const MemoryOrbDesc& desc);
  ~MemoryOrb() override;

  std::string id;
  std::string label_text;
  Color tint;
  float radius = 72.0f;
  Vec2 home;     // screen position of the centre at rest
  Vec2 outward;  // unit direction of the layout angle
  bool active = false;
  bool dim = false;
  float absorb = 0.0f;  // 0 to 1: how far it has been swallowed
  Vec2 absorb_to;

  float glow = 0.0f;
  float dimness = 0.0f;
  float tau = 0.0f;

  // Where it is drawn this frame and at what size and opacity.
  Vec2 center() const;
  float draw_scale() const;
  float draw_opacity() const;
  Vec2 bob() const;
  // The label's font size: smaller for long words.
  float label_size() const { return label_text.size() < 10 ? 26.0f : 22.0f; }

  void update(float delta) override;

 protected:
  Vec2 get_minimum_size() const override { return {2 * radius, 2 * radius}; }
  bool has_point(Vec2 local) const override;
  void paint(Canvas& canvas) override;

 private:
  void place();
  void paint_soft_layers(Canvas& canvas, float opacity, bool body);

  Art* art_;
  bool reduce_flashing_ = false;  // the setting, kept up to date
  std::unique_ptr<Picture> soft_layers_;
  const Texture* own_sprite_ = nullptr;  // "ui/menu_" + id: carries its own lettering
  const Texture* orb_sprite_ = nullptr;  // "ui/memory_orb"
};

}  // namespace umbra
