#include "game/ui/thought_picture.h"

#include <algorithm>

#include "game/art/art.h"
#include "game/data/data.h"
#include "game/thoughts/enemy.h"
#include "game/thoughts/enemy_draw.h"
#include "game/ui/ui.h"

namespace umbra {

namespace {

constexpr Color SILHOUETTE{0.0f, 0.0f, 0.02f, 0.9f};

// A thought without a sprite, drawn as in the arena (its kind's shape and eye),
// fitted into a square; near-black when not yet discovered.
class ThoughtPicture : public Control {
 public:
  ThoughtPicture(Art* art, const data::EnemyDef& def, float size, bool silhouette)
      : Control("ThoughtPicture"), art_(art), silhouette_(silhouette) {
    set_custom_minimum_size({size, size});
    mouse_filter = MouseFilter::Ignore;
    thought_.kind = std::string(def.id);
    thought_.def = &def;
    thought_.radius = float(def.radius);
    thought_.color = def.color;
    thought_.shape = def.shape.empty() ? std::string_view("circle") : def.shape;
    thought_.behavior = behavior_from_text(def.behavior);
    thought_.is_boss = def.boss;
    thought_.age = 1.0f;
    thought_.facing = {0, 1};
    if (def.behavior == "shield") thought_.shield_left = 5;
  }

 protected:
  void paint(Canvas& canvas) override {
    if (!art_) return;
    float side = std::min(size().x, size().y);
    // Shapes reach a little past their radius (spikes, tails, shields).
    float scale = side * 0.27f / std::max(thought_.radius, 1.0f);
    Transform2D t = Transform2D::make(size() * 0.5f, 0.0f, {scale, scale});
    canvas.push_transform(t);
    if (silhouette_) canvas.push_modulate(SILHOUETTE);
    draw_thought(canvas, *art_, thought_, DrawOptions{}, {});
    if (silhouette_) canvas.pop_modulate();
    canvas.pop_transform();
  }

 private:
  Art* art_;
  bool silhouette_;
  Enemy thought_;
};

}  // namespace

std::unique_ptr<Control> thought_picture(Art* art, std::string_view kind, float size, bool silhouette) {
  const Texture* t = art ? art->tex("enemies/" + std::string(kind)) : nullptr;
  // Art keeps its textures for the process; the UI holds a shared reference.
  if (t) return ui::icon_rect(std::const_pointer_cast<Texture>(t->shared_from_this()), size, silhouette);
  if (const data::EnemyDef* def = data::enemy(kind)) return std::make_unique<ThoughtPicture>(art, *def, size, silhouette);
  return nullptr;
}

}  // namespace umbra
