/*
 * Adds two independent overlays to the HUD root, each with its own tween that fades it and then
 * frees it. The returned pointers therefore dangle at different moments: the flash goes after 0.5
 * s, the title band and its label later.
 */
#include "game/ui/boss_outro.h"

#include "game/ui/ui.h"
#include "platform/tween.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"

namespace umbra {

BossOutro show_boss_outro(Control& hud_root, const BossOutroDesc& desc) {
  BossOutro out;
  SceneTree* tree = hud_root.tree();
  // Without a tree there is no tween runner to remove the nodes, so nothing is added and all three
  // pointers stay null.
  if (!tree) return out;

  auto* flash = hud_root.add<ColorRect>(Color::white(), "BossFlash");
  flash->mouse_filter = MouseFilter::Ignore;
  flash->set_anchors_preset(LayoutPreset::FullRect);
  flash->set_opacity(desc.reduce_flashing ? BossOutro::FLASH_REDUCED : BossOutro::FLASH);
  tree->tweens()
      .create(*flash)
      .set_clock(TweenClock::Real)
      .property(&flash->modulate.a, 0.0f, BossOutro::FLASH_FADE)
      .callback([flash] { flash->queue_free(); });
  out.flash = flash;

  // A zero-sized band anchored at the title's centre carries the scale, so
  // the text grows and shrinks about its middle rather than its corner.
  auto* band = hud_root.add<Control>("BossTitle");
  band->mouse_filter = MouseFilter::Ignore;
  band->set_anchors_preset(LayoutPreset::CenterTop);
  // Gives 205, the middle of 170 and 240; the label below spans 35 either side of it.
  float mid = 0.5f * (BossOutro::TITLE_TOP + BossOutro::TITLE_BOTTOM);
  band->offsets = {0, mid, 0, mid};
  band->set_opacity(0.0f);
  band->scale = {BossOutro::TITLE_START_SCALE, BossOutro::TITLE_START_SCALE};

  auto* title = band->add_child(ui::title(desc.boss_name + " Defeated", BossOutro::TITLE_SIZE));
  title->add_color_override("font_color", BossOutro::TITLE_COLOR);
  title->vertical_alignment = VAlign::Center;
  title->mouse_filter = MouseFilter::Ignore;
  float h = BossOutro::TITLE_BOTTOM - BossOutro::TITLE_TOP;
  title->set_position({-0.5f * BossOutro::TITLE_WIDTH, -0.5f * h});
  title->set_size({BossOutro::TITLE_WIDTH, h});

  // The fade-in and the settle overlap, then come the 1.7 s hold and the fade-out. Easing returns
  // to Linear because Back would overshoot the final alpha of 0.
  tree->tweens()
      .create(*band)
      .set_clock(TweenClock::Real)
      .property(&band->modulate.a, 1.0f, BossOutro::TITLE_FADE_IN)
      .parallel()
      .set_ease(Ease::Back, EaseMode::Out)
      .property(&band->scale, Vec2{1, 1}, BossOutro::TITLE_SETTLE)
      .delay(BossOutro::TITLE_HOLD)
      .set_ease(Ease::Linear)
      .property(&band->modulate.a, 0.0f, BossOutro::TITLE_FADE_OUT)
      .callback([band] { band->queue_free(); });
  out.title_band = band;
  out.title = title;
  return out;
}

}  // namespace umbra
