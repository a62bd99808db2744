#include "game/ui/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/art/art.h"
#include "game/game_context.h"
#include "game/run/run_view.h"
#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "game/ui/boss_outro.h"
#include "game/ui/debug_panel.h"
#include "game/ui/end_screen.h"
#include "game/ui/focus_links.h"
#include "game/ui/how_to_popup.h"
#include "game/ui/pause_button.h"
#include "game/ui/pause_menu.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/shop_screen.h"
#include "game/ui/thought_picture.h"
#include "game/ui/ui.h"
#include "platform/font.h"
#include "platform/picture.h"

namespace umbra {

namespace {

constexpr int VIGNETTE_TEXELS = 256;
constexpr float VIGNETTE_CLEAR = 0.78f;  // share of the radius left clear
constexpr Color VIGNETTE_RED{0.9f, 0.05f, 0.12f};
constexpr float VIGNETTE_EDGE_ALPHA = 0.7f;
constexpr Color BANNER_OUTLINE{0.03f, 0.01f, 0.06f};
constexpr Color BANNER_FRAME_FILL{0.06f, 0.04f, 0.1f, 0.88f};
constexpr Color OVERLAY_DIM{0, 0, 0, 0.55f};
constexpr Color OVERLAY_FILL{0.06f, 0.04f, 0.1f, 0.96f};
constexpr Color OVERLAY_BORDER{0.55f, 0.3f, 0.8f};
constexpr int PAUSE_LAYER = 20;
// A drawn ability glyph's size against an icon's.
constexpr float GLYPH_SHARE = 0.9f;
constexpr float HEALTH_LEFT = 20;
constexpr float HEALTH_WIDTH = 280;
constexpr float TOP_MID_WIDTH = 440;


// A radial gradient from the centre to the middle of the right edge: clear
// to VIGNETTE_CLEAR of the radius, rising to VIGNETTE_EDGE_ALPHA at the edge.
TextureRef vignette_texture() {
  static TextureRef tex = [] {
    Image img(VIGNETTE_TEXELS, VIGNETTE_TEXELS);
    float c = VIGNETTE_TEXELS * 0.5f;
    for (int y = 0; y < VIGNETTE_TEXELS; ++y)
      for (int x = 0; x < VIGNETTE_TEXELS; ++x) {
        float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
        float t = std::clamp((d - VIGNETTE_CLEAR) / (1.0f - VIGNETTE_CLEAR), 0.0f, 1.0f);
        img.set_pixel(x, y, VIGNETTE_RED.with_alpha(VIGNETTE_EDGE_ALPHA * t));
      }
    return Texture::from_image(std::move(img));
  }();
  return tex;
}

// The hurt vignette, stretched over the whole screen: the stretched picture
// is painted once at the screen's pixel size (again only on a resize), so a
// frame draws it texel for texel instead of filtering it afresh.
class HurtVignette final : public ImageRect {
 public:
  HurtVignette() : ImageRect(vignette_texture(), "HurtVignette") {}

 protected:
  void paint(Canvas& canvas) override {
    if (!texture()) return;
    const Rect2 r = draw_rect();
    const float scale = canvas.transform().uniform_scale();
    const int w = int(std::lround(r.size.x * scale)), h = int(std::lround(r.size.y * scale));
    const float key[] = {r.size.x, r.size.y, scale, tint.r, tint.g, tint.b, tint.a};
    const Texture* stretched = picture_.get(key, w, h, [&](Canvas& c) {
      c.texture_rect(texture().get(), Rect2{{0, 0}, {float(w), float(h)}}, TextureDraw{.tint = tint});
    });
    if (stretched) picture_.draw(canvas, r);
  }

 private:
  Picture picture_;
};

StyleBox bar_box(Color fill, Color border, float alpha_fill = 1.0f) {
  return ui::box(fill.with_alpha(fill.a * alpha_fill), border, 6, 0);
}

void set_bar_styles(ProgressBar* bar, Color fill, Color fill_border, Color bg) {
  bar->add_style_override("fill", bar_box(fill, fill_border));
  bar->add_style_override("background", bar_box(bg, Color{1, 1, 1, 0.25f}));
}

// Setting offsets through the setters re-lays out the parent.
void place(Control* c, float l, float t, float r, float b) {
  c->set_offset(Side::Left, l);
  c->set_offset(Side::Top, t);
  c->set_offset(Side::Right, r);
  c->set_offset(Side::Bottom, b);
}

}  // namespace

TextureRef sprite_ref(Art* art, std::string_view id) {
  const Texture* t = art ? art->tex(id) : nullptr;
  // Art keeps its textures alive for the process; sharing gives the UI a
  // reference that survives any later reload.
  return t ? std::const_pointer_cast<Texture>(t->shared_from_this()) : TextureRef{};
}

std::unique_ptr<Control> lock_icon(Art* art, float size) {
  if (TextureRef t = sprite_ref(art, "icons/lock")) return ui::icon_rect(t, size);
  return ui::label("Lock", size * 0.5f, Hud::LOCK_COLOR);
}

// --- ability buttons -----------------------------------------------------------------

AbilityButton::AbilityButton(std::string text, Color c, bool mobile) : Button(std::move(text), "AbilityButton") {
  focus_mode = FocusMode::None;
  icon_max = mobile ? 44.0f : 30.0f;
  set_custom_minimum_size(mobile ? Vec2{152, 132} : Vec2{80, 72});
  add_font_size_override("font_size", mobile ? 22.0f : 15.0f);
  auto style = [](Color fill, Color border) {
    StyleBox b = ui::box(fill, border, 16, 8);
    return b;
  };
  add_style_override("normal", style(c.darkened(0.15f).with_alpha(0.85f), c.lightened(0.3f)));
  add_style_override("hover", style(c, c.lightened(0.4f)));
  add_style_override("pressed", style(c.lightened(0.2f), Color::white()));
  add_style_override("hover_pressed", style(c.lightened(0.2f), Color::white()));
  add_style_override("disabled", style(c.darkened(0.7f).with_alpha(0.8f), c.darkened(0.3f)));
  add_style_override("focus", StyleBox::empty());
}

Vec2 AbilityButton::get_minimum_size() const {
  ensure_theme();
  const StyleBox& b = styles_.normal;
  const Font& f = get_font();
  Vec2 t = text().empty() ? Vec2{} : f.measure(text(), styles_.font_size);
  float pic = picture_height();
  return b.minimum_size() + Vec2{std::max(t.x, pic > 0 ? icon_max : 0.0f), t.y + (pic > 0 ? pic + 4 : 0)};
}

float AbilityButton::picture_height() const {
  if (icon()) return icon_max;
  // The drawn glyph is a little smaller than an icon: it is only lines.
  return glyph != Glyph::None ? std::round(icon_max * GLYPH_SHARE) : 0.0f;
}

void AbilityButton::paint_glyph(Canvas& canvas, Vec2 c, float size) const {
  Color ink = current_font_color();
  if (disabled()) ink = ink.with_alpha(ink.a * 0.6f);
  float r = size * 0.5f;
  float w = std::max(1.5f, size * 0.08f);
  if (glyph == Glyph::Recall) {
    // Memories flying home: four arrows from the corners into a core.
    canvas.circle(c, r * 0.22f, ink);
    for (int k = 0; k < 4; ++k) {
      float a = PI * 0.25f + float(k) * PI * 0.5f;
      Vec2 d{std::cos(a), std::sin(a)};
      Vec2 tail = c + d * r, head = c + d * (r * 0.42f);
      canvas.line(tail, head, ink, w);
      Vec2 side{-d.y, d.x};
      Vec2 barb = d * (r * 0.28f);
      canvas.line(head, head + barb + side * (r * 0.2f), ink, w);
      canvas.line(head, head + barb - side * (r * 0.2f), ink, w);
    }
  } else if (glyph == Glyph::Forget) {
    // Unseen: an eye crossed out.
    Vec2 lid[13], low[13];
    for (int k = 0; k <= 12; ++k) {
      float t = float(k) / 12.0f;
      float x = -r + 2 * r * t, y = r * 0.55f * std::sin(PI * t);
      lid[k] = c + Vec2{x, -y};
      low[k] = c + Vec2{x, y};
    }
    canvas.polyline(lid, ink, w);
    canvas.polyline(low, ink, w);
    canvas.circle(c, r * 0.24f, ink);
    canvas.line(c + Vec2{-r * 0.8f, r * 0.8f}, c + Vec2{r * 0.8f, -r * 0.8f}, ink, w * 1.3f);
  }
}

void AbilityButton::paint(Canvas& canvas) {
  const StyleBox& box = current_style();
  Rect2 r{{0, 0}, size()};
  box.draw(canvas, r);
  Rect2 inner = box.content_rect(r);
  float y = inner.position.y;
  if (icon()) {
    Vec2 s = icon()->size();
    float k = std::min(1.0f, icon_max / std::max(s.x, 1.0f));
    Vec2 ext = s * k;
    canvas.texture_rect(icon().get(), {{inner.center().x - ext.x * 0.5f, y}, ext},
                        TextureDraw{.tint = disabled() ? Color{1, 1, 1, 0.5f} : Color::white()});
    y += ext.y + 4;
  } else if (glyph != Glyph::None) {
    float g = picture_height();
    paint_glyph(canvas, {inner.center().x, y + g * 0.5f}, g);
    y += g + 4;
  }
  if (text().empty()) return;
  TextStyle ts;
  ts.size = styles_.font_size;
  ts.color = current_font_color();
  ts.align = HAlign::Center;
  const Font& f = get_font();
  ts.font = &f;
  // Line by line: the cooldown sits under the ability's name on phones.
  std::string_view all = text();
  float line_h = f.line_height(ts.size);
  size_t lines = size_t(std::count(all.begin(), all.end(), '\n')) + 1;
  float free_h = inner.end().y - y;
  y += std::max(0.0f, (free_h - line_h * float(lines)) * 0.5f);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    float w = f.measure(line, ts.size).x;
    canvas.text({inner.center().x - w * 0.5f, y}, line, TextStyle{ts.size, ts.color, 0, {}, HAlign::Left, VAlign::Top, &f});
    y += line_h;
    start = end + 1;
  }
}

// --- offer colours ----------------------------------------------------------------------

Color offer_accent(std::string_view kind) {
  return kind == "weapon" ? Color{0.5f, 0.8f, 1.0f} : Color{1.0f, 0.5f, 0.8f};
}

Color offer_tier_color(std::string_view kind, int tier) {
  if (kind == "weapon") tier = 2;
  if (tier <= 1) return {0.7f, 0.7f, 0.75f};
  if (tier >= 3) return {1.0f, 0.8f, 0.4f};
  return offer_accent(kind);
}

// --- building ------------------------------------------------------------------------

Hud::Hud(RunView& run, ArenaView& arena) : Node("Hud"), run_(run), arena_(arena) {
  build_ui();
  // The run announces; the HUD shows.
  run_.state_changed.connect(*this, [this](RunState s) {
    switch (s) {
      case RunState::WAVE: on_wave_started(); break;
      case RunState::WON: show_end(true, run_.new_level_unlocked()); break;
      case RunState::DEAD: show_end(false, false); break;
      default: break;  // the shop screen follows shop_changed
    }
  });
  run_.banner_shown.connect(*this, [this](const Banner& b) { show_banner(b.text, b.color, b.hold, b.kinds); });
  run_.shop_changed.connect(*this, [this] { show_shop(); });
  run_.pause_changed.connect(*this, [this](bool open) { show_pause_menu(open); });
  run_.how_to_shown.connect(*this, [this] { show_how_to(); });
  run_.debug_panel_toggled.connect(*this, [this] { toggle_debug_panel(); });
  // A turn lays the HUD out again, and a shop on screen is built anew for the new shape.
  if (Settings* st = arena_.context().settings)
    st->orientation_changed.connect(*this, [this](bool) {
      apply_orientation_layout();
      if (run_.state() == RunState::SHOP && overlay) show_shop();
    });
  run_.boss_fell.connect(*this, [this](std::string_view name) {
    show_boss_outro(*hud_layer->root(),
                    {.boss_name = std::string(name), .reduce_flashing = arena_.reduce_flashing()});
  });
}
Hud::~Hud() = default;

void Hud::build_ui() {
  Settings* st = arena_.context().settings;
  Art* art = arena_.context().art;
  bool mobile = st && st->is_mobile();

  // The joystick's screen layer is the game screen's own (it exists before the HUD).
  hud_layer = add<ScaledLayer>(st, 1, "HudLayer");
  pause_layer = add<ScaledLayer>(st, PAUSE_LAYER, "PauseLayer");
  pause_layer->set_process_mode(ProcessMode::Always);
  Control* root = hud_layer->root();

  hud = root->add<Control>("HUD");
  hud->set_anchors_preset(LayoutPreset::FullRect);
  hud->mouse_filter = MouseFilter::Pass;

  // Top left: health, purse and locks.
  auto* left = hud->add<VBoxContainer>("TopLeft");
  left->set_anchors_preset(LayoutPreset::TopLeft);
  left->offsets = {20, 16, 20, 16};
  left->mouse_filter = MouseFilter::Pass;
  hp_bar = left->add<ProgressBar>("HpBar");
  hp_bar->set_custom_minimum_size({280, 28});
  set_bar_styles(hp_bar, HP_FILL, HP_FILL, Color{0, 0, 0, 0.55f});
  hp_bar->mouse_filter = MouseFilter::Ignore;
  hp_label = hp_bar->add_child(ui::label("", 18, ui::TEXT, HAlign::Center));
  hp_label->set_anchors_preset(LayoutPreset::FullRect);
  hp_label->vertical_alignment = VAlign::Center;
  hp_label->mouse_filter = MouseFilter::Ignore;
  auto* purse_row = left->add<HBoxContainer>("PurseRow");
  purse_row->set_separation(14);
  purse_row->mouse_filter = MouseFilter::Pass;
  shard_label = purse_row->add_child(ui::label("", 22, PURSE_COLOR));
  lock_hud = purse_row->add<HBoxContainer>("LockHud");
  lock_hud->set_separation(2);
  lock_hud->tooltip_text = LOCK_TOOLTIP;
  // Centred on the count's line: the drawn "Lock" fallback is smaller than the count.
  lock_hud->add_child(lock_icon(art, 28))->v_size_flags = SIZE_SHRINK_CENTER;
  lock_hud_count = lock_hud->add_child(ui::label("", 18, LOCK_COLOR));
  lock_hud_count->v_size_flags = SIZE_SHRINK_CENTER;
  lock_hud->hide();

  // Top centre: wave, countdown, boss.
  top_mid = hud->add<VBoxContainer>("TopMid");
  top_mid->mouse_filter = MouseFilter::Pass;
  top_mid->set_anchors_preset(LayoutPreset::CenterTop);
  wave_label = top_mid->add_child(ui::label("", 24, ui::TEXT, HAlign::Center));
  timer_label = top_mid->add_child(ui::label("", 44, ui::TEXT, HAlign::Center));
  boss_name = top_mid->add_child(ui::label("", 20, BOSS_NAME_COLOR, HAlign::Center));
  boss_name->hide();
  boss_bar = top_mid->add<ProgressBar>("BossBar");
  boss_bar->set_custom_minimum_size({440, 16});
  set_bar_styles(boss_bar, {0.6f, 0.25f, 0.9f}, {0.85f, 0.5f, 1.0f}, Color{0, 0, 0, 0.6f});
  boss_bar->hide();

  hurt_vignette = hud->add<HurtVignette>();
  hurt_vignette->stretch = StretchMode::Scale;
  hurt_vignette->set_anchors_preset(LayoutPreset::FullRect);
  hurt_vignette->mouse_filter = MouseFilter::Ignore;
  hurt_vignette->set_opacity(0.0f);

  abil_box = hud->add<HBoxContainer>("Abilities");
  abil_box->set_separation(mobile ? 16 : 8);
  abil_box->mouse_filter = MouseFilter::Pass;
  recall_btn = abil_box->add<AbilityButton>("Recall", RECALL_COLOR, mobile);
  forget_btn = abil_box->add<AbilityButton>("Forget", FORGET_COLOR, mobile);
  for (AbilityButton* b : {recall_btn, forget_btn}) b->h_size_flags = SIZE_EXPAND_FILL;
  recall_btn->set_icon(sprite_ref(art, "icons/ability_recall"));
  forget_btn->set_icon(sprite_ref(art, "icons/ability_forget"));
  recall_btn->glyph = AbilityButton::Glyph::Recall;
  forget_btn->glyph = AbilityButton::Glyph::Forget;
  for (AbilityButton* b : {recall_btn, forget_btn}) b->update_minimum_size();
  recall_btn->pressed.connect(*this, [this] {
    recall_pressed.emit();
    arena_.use_recall();
  });
  forget_btn->pressed.connect(*this, [this] {
    forget_pressed.emit();
    arena_.use_forget();
  });

  // The banner lives in the root so it also shows over the shop.
  hint_label = root->add_child(ui::label("", 20, ui::TEXT, HAlign::Center));
  hint_label->set_name("Banner");
  hint_label->add_constant_override("outline_size", 6);
  hint_label->add_color_override("font_outline_color", BANNER_OUTLINE);
  hint_label->vertical_alignment = VAlign::Center;
  // A long message wraps upward rather than run past a narrow screen.
  hint_label->set_autowrap(true);
  hint_label->mouse_filter = MouseFilter::Ignore;
  hint_label->set_anchors_preset(LayoutPreset::CenterBottom);
  hint_label->set_opacity(0.0f);

  banner_art = root->add<HBoxContainer>("BannerArt");
  banner_art->set_alignment(BoxAlign::Center);
  banner_art->set_separation(16);
  banner_art->mouse_filter = MouseFilter::Ignore;
  banner_art->set_anchors_preset(LayoutPreset::CenterBottom);
  banner_art->set_opacity(0.0f);

  pause_btn = root->add<PauseButton>(art);
  pause_btn->set_anchors_preset(LayoutPreset::TopRight);
  pause_btn->offsets = {-92, 16, -20, 80};
  pause_btn->pressed.connect(*this, [this] { run_.open_pause(); });
  pause_btn->set_visible(run_.autostart());

  if (st) {
    st->changed.connect(*this, [this](SettingId key) {
      if (key == settings::JOYSTICK_SIDE || key == settings::JOYSTICK_SIZE) apply_control_layout();
      if (key == settings::KEYS || key == settings::PADS) ++prompt_stamp_;
    });
    st->device_changed.connect(*this, [this](bool) { ++prompt_stamp_; });
  }
  apply_control_layout();
  apply_orientation_layout();
  update_hud();
}

void Hud::apply_control_layout() {
  Settings* st = arena_.context().settings;
  bool mobile = st && st->is_mobile();
  bool stick_right = st && st->v(settings::JOYSTICK_SIDE) == StickSide::Right;
  float w = mobile ? 340.0f : 176.0f;
  float h = mobile ? 152.0f : 92.0f;
  if (stick_right) {
    abil_box->set_anchors_preset(LayoutPreset::BottomLeft);
    place(abil_box, 20, -20 - h, 20 + w, -20);
  } else {
    abil_box->set_anchors_preset(LayoutPreset::BottomRight);
    place(abil_box, -20 - w, -20 - h, -20, -20);
  }
  place_banner();
}

void Hud::place_banner() {
  // On a narrow screen the ability row reaches under the banner line; the
  // banner then stands just above the row instead of behind it.
  Settings* st = arena_.context().settings;
  bool mobile = st && st->is_mobile();
  float w = mobile ? 340.0f : 176.0f;
  float h = mobile ? 152.0f : 92.0f;
  float width = hud_layer->root()->size().x;
  if (width <= 0) width = arena_.portrait() ? 720.0f : 1280.0f;
  // 560 wide, or the screen's width less a margin when that is narrower.
  float half = std::min(280.0f, width * 0.5f - 12.0f);
  // While the ability buttons show (not in the shop or on the end screen),
  // the banner keeps clear of them: narrower, then moved into the room left
  // of them, and lifted over them only when that room is too small, since a
  // lifted banner on a short screen stands over the creature.
  // The row stands opposite the joystick; `toward_row` is +1 when it is on the right.
  float toward_row = st && st->v(settings::JOYSTICK_SIDE) == StickSide::Right ? -1.0f : 1.0f;
  float to_row = width * 0.5f - 20.0f - w - 8.0f;  // from the screen's middle to the row's margin
  float beside_row = to_row + width * 0.5f - 12.0f;  // the room between the far edge and the row
  float centre = 0.0f;
  float lift = 0.0f;
  if (!overlay && half > to_row) {
    if (to_row >= MIN_BANNER_HALF) {
      half = to_row;
    } else if (beside_row >= 2 * MIN_BANNER_HALF) {
      half = std::min(280.0f, beside_row * 0.5f);
      centre = toward_row * (to_row - half);
    } else {
      lift = 20.0f + h + 8.0f - 28.0f;
    }
  }
  banner_lift_ = lift;
  place(hint_label, centre - half, -60 - lift, centre + half, -28 - lift);
  place(banner_art, centre - half, -130 - lift, centre + half, -64 - lift);
  // Over the shop or the end screen the pictures would sit on the panel's
  // lower edge; the text line alone carries the banner there (the shop
  // pictures the next wave's new kinds itself).
  banner_art->set_visible(!overlay);
}

void Hud::apply_orientation_layout() {
  float width = hud_layer->root()->size().x;
  laid_out_width_ = width;
  if (width <= 0) width = arena_.portrait() ? 720.0f : 1280.0f;
  // The wave column stands beside the health column when the screen is wide
  // enough for both (a large Interface Size narrows it), else below it.
  bool below = arena_.portrait() || width < 2 * (HEALTH_LEFT + HEALTH_WIDTH + 8.0f) + TOP_MID_WIDTH;
  float top = below ? 96.0f : 8.0f;
  place(top_mid, -220, top, 220, top);
  place_banner();
}

// --- refresh ---------------------------------------------------------------------------

void Hud::set_label(Label* l, const char* text) {
  // Comparing first keeps an unchanged label from allocating or re-measuring.
  if (l->text() != text) l->set_text(text);
}

void Hud::update_hud() {
  if (hud_layer->root()->size().x != laid_out_width_) apply_orientation_layout();
  const Player& p = run_.creature();
  recall_cd = p.recall_cd;
  forget_cd = p.forget_cd;
  // The game screen raises and fades the vignette; the picture shows it.
  if (float vignette = arena_.hurt_vignette(); hurt_vignette->opacity() != vignette) hurt_vignette->set_opacity(vignette);
  Settings* st = arena_.context().settings;

  int hp = int(std::ceil(p.hp - 1e-4f));
  int max_hp = int(std::lround(p.max_hp()));
  if (shown_.hp_value != p.hp || shown_.hp_max != p.max_hp()) {
    shown_.hp_value = p.hp;
    shown_.hp_max = p.max_hp();
    hp_bar->set_range(0, p.max_hp());
    hp_bar->set_step(0);
    hp_bar->set_value(p.hp);
  }
  if (hp != shown_.hp || max_hp != shown_.max_hp) {
    shown_.hp = hp;
    shown_.max_hp = max_hp;
    std::snprintf(buf_, sizeof buf_, "%d / %d", hp, max_hp);
    set_label(hp_label, buf_);
  }
  // Read once: the view answers through virtual calls.
  const int purse = run_.purse();
  const int locks = run_.shop().locks;
  const int wave = run_.wave();
  const int level = run_.level();
  if (purse != shown_.shards) {
    shown_.shards = purse;
    std::snprintf(buf_, sizeof buf_, "Memories: %d", purse);
    set_label(shard_label, buf_);
  }
  if (locks != shown_.locks) {
    shown_.locks = locks;
    lock_hud->set_visible(locks >= 1);
    if (locks > 1) std::snprintf(buf_, sizeof buf_, "x%d", locks);
    else buf_[0] = '\0';
    set_label(lock_hud_count, buf_);
  }
  if (wave != shown_.wave || level != shown_.level) {
    shown_.wave = wave;
    shown_.level = level;
    // Past the final wave an endless run counts on without a goal.
    int n = run_.endless() && wave > FINAL_WAVE ? std::snprintf(buf_, sizeof buf_, "Wave %d", wave)
                                                : std::snprintf(buf_, sizeof buf_, "Wave %d / %d", wave, FINAL_WAVE);
    if (level > 0) std::snprintf(buf_ + n, sizeof buf_ - size_t(n), "   \xC2\xB7   Level %d", level);
    set_label(wave_label, buf_);
  }
  int secs = int(std::ceil(run_.time_left() - 1e-4f));
  secs = std::max(secs, 0);
  if (secs != shown_.seconds) {
    shown_.seconds = secs;
    std::snprintf(buf_, sizeof buf_, "%d", secs);
    set_label(timer_label, buf_);
    int red = secs <= 5 ? 1 : 0;
    if (red != shown_.red) {
      shown_.red = red;
      timer_label->add_color_override("font_color", red ? COUNTDOWN_RED : Color::white());
    }
  }
  const Enemy* b = run_.boss_alive();
  bool boss_alive = b != nullptr;
  if (boss_alive != shown_.boss) {
    shown_.boss = boss_alive;
    boss_name->set_visible(boss_alive);
    boss_bar->set_visible(boss_alive);
  }
  if (boss_alive) {
    if (b->max_hp != shown_.boss_max || b->hp != shown_.boss_hp) {
      shown_.boss_max = b->max_hp;
      shown_.boss_hp = b->hp;
      boss_bar->set_step(0);
      boss_bar->set_range(0, b->max_hp);
      boss_bar->set_value(b->hp);
    }
    const data::EnemyDef* def = data::enemy(b->kind);
    std::string_view name = def ? def->name : std::string_view(b->kind);
    size_t n = std::min(name.size(), sizeof buf_ - 1);
    for (size_t i = 0; i < n; ++i) buf_[i] = char(std::toupper(static_cast<unsigned char>(name[i])));
    buf_[n] = '\0';
    set_label(boss_name, buf_);
  }

  // Tenths of a second is what the buttons show; -1 means ready.
  int rt = recall_cd > 0 ? int(std::lround(recall_cd * 10)) : -1;
  int ft = forget_cd > 0 ? int(std::lround(forget_cd * 10)) : -1;
  if (rt != shown_.recall_tenths || ft != shown_.forget_tenths || prompt_stamp_ != shown_.prompt_stamp) {
    shown_.recall_tenths = rt;
    shown_.forget_tenths = ft;
    shown_.prompt_stamp = prompt_stamp_;
    bool mobile = st && st->is_mobile();
    struct Row { AbilityButton* b; float cd; const char* name; const char* caps; const char* action; };
    for (const Row& r : {Row{recall_btn, recall_cd, "Recall", "RECALL", "recall"},
                         Row{forget_btn, forget_cd, "Forget", "FORGET", "forget"}}) {
      bool ready = r.cd <= 0;
      r.b->set_disabled(!ready);
      if (mobile) {
        if (ready) std::snprintf(buf_, sizeof buf_, "%s", r.name);
        else std::snprintf(buf_, sizeof buf_, "%s\n%.1f", r.caps, double(r.cd));
        if (r.b->text() != buf_) r.b->set_text(buf_);
      } else if (ready) {
        // The prompt changes only with the device or a rebinding.
        std::string prompt = st ? st->prompt(r.action) : std::string();
        if (r.b->text() != prompt) r.b->set_text(std::move(prompt));
      } else {
        std::snprintf(buf_, sizeof buf_, "%.1f", double(r.cd));
        if (r.b->text() != buf_) r.b->set_text(buf_);
      }
    }
  }
}

int Hud::hud_layout_passes() const {
  int total = 0;
  std::vector<const Node*> stack{hud_layer};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (auto* c = dynamic_cast<const Control*>(n)) total += c->layout_count();
    for (const auto& ch : n->children()) stack.push_back(ch.get());
  }
  return total;
}

// --- banner -----------------------------------------------------------------------------

void Hud::show_banner(std::string text, Color col, float hold, const std::vector<std::string_view>& enemies) {
  hint_label->set_text(std::move(text));
  hint_label->add_color_override("font_color", col);
  while (banner_art->child_count() > 0) banner_art->remove_child(banner_art->child(banner_art->child_count() - 1));
  Art* art = arena_.context().art;
  for (std::string_view kind : enemies) {
    // Without a display there is nothing to picture (the drawn kinds need Art).
    if (!art) break;
    std::unique_ptr<Control> picture = thought_picture(art, kind, 48);
    if (!picture) continue;
    auto* frame = banner_art->add<PanelContainer>("Picture");
    frame->add_style_override("panel", ui::box(BANNER_FRAME_FILL, col.with_alpha(0.8f), 12, 8));
    frame->mouse_filter = MouseFilter::Ignore;
    frame->add_child(std::move(picture));
  }
  // A new banner replaces the old at once and starts its own fade.
  banner_age_ = 0.0f;
  banner_hold_ = hold;
  hint_label->set_opacity(0.0f);
  banner_art->set_opacity(0.0f);
}

void Hud::dismiss_banner() {
  banner_age_ = -1.0f;
  hint_label->set_opacity(0.0f);
  banner_art->set_opacity(0.0f);
}

void Hud::update(float delta) {
  // The root's width is known once the layer has met the view.
  if (hud_layer->root()->size().x != banner_width_) {
    banner_width_ = hud_layer->root()->size().x;
    place_banner();
  }
  // The shop and the end screen fit themselves to the screen they were built
  // for: a turn, a resize or a new Interface Size builds them again.
  if (overlay && overlay_kind_ != OverlayKind::None && hud_layer->root()->size() != overlay_size_ && !refit_pending_ &&
      tree()) {
    refit_pending_ = true;
    tree()->call_deferred(*this, [this] {
      refit_pending_ = false;
      if (!overlay) return;
      if (overlay_kind_ == OverlayKind::Shop) show_shop();
      else if (overlay_kind_ == OverlayKind::End) show_end(end_won_, end_unlocked_);
    });
  }
  update_hud();
  if (banner_age_ >= 0.0f) {
    banner_age_ += delta;
    float a;
    if (banner_age_ < BANNER_FADE_IN) a = banner_age_ / BANNER_FADE_IN;
    else if (banner_age_ < BANNER_FADE_IN + banner_hold_) a = 1.0f;
    else a = 1.0f - (banner_age_ - BANNER_FADE_IN - banner_hold_) / BANNER_FADE_OUT;
    if (a <= 0.0f) {
      a = 0.0f;
      banner_age_ = -1.0f;
    }
    hint_label->set_opacity(a);
    banner_art->set_opacity(a);
  }
}

// --- overlay, shop and end screen -------------------------------------------------------

void Hud::clear_overlay() {
  if (overlay) {
    overlay->queue_free();
    // Hidden at once so nothing of it is hit or drawn before the frame ends.
    overlay->hide();
  }
  overlay = nullptr;
  overlay_kind_ = OverlayKind::None;
  card_buttons.clear();
  lock_btn = reroll_btn = start_btn = nullptr;
  place_banner();
  afford_check = nullptr;
  try_again_btn = main_menu_btn = nullptr;
}

void Hud::show_overlay(std::unique_ptr<Control> content, float top_margin) {
  if (overlay) {
    overlay->queue_free();
    overlay->hide();
  }
  auto frame = std::make_unique<Control>("Overlay");
  // The shop and end screens take the keys and pad over the wave HUD.
  frame->focus_layer = true;
  frame->set_anchors_preset(LayoutPreset::FullRect);
  frame->mouse_filter = MouseFilter::Pass;
  auto* dim = frame->add<ColorRect>(OVERLAY_DIM, "Dim");
  dim->set_anchors_preset(LayoutPreset::FullRect);
  auto* margin = frame->add<MarginContainer>("Frame");
  margin->set_anchors_preset(LayoutPreset::FullRect);
  margin->mouse_filter = MouseFilter::Pass;
  // The shop (the overlay with a top margin) also keeps clear of the banner line.
  margin->set_margins(Sides{0, top_margin, 0, top_margin > 0 ? SHOP_BOTTOM_MARGIN : 12});
  auto* centre = margin->add<CenterContainer>("Centre");
  centre->mouse_filter = MouseFilter::Pass;
  auto* panel = centre->add<PanelContainer>("Panel");
  StyleBox pb = ui::box(OVERLAY_FILL, OVERLAY_BORDER, 16, int(top_margin > 0 ? SHOP_PANEL_MARGIN : END_PANEL_MARGIN));
  panel->add_style_override("panel", pb);
  panel->add_child(std::move(content));
  Control* root = hud_layer->root();
  overlay = root->add_child(std::move(frame));
  // The banner and the pause button stay above the overlay.
  for (Control* c : {static_cast<Control*>(hint_label), static_cast<Control*>(banner_art), static_cast<Control*>(pause_btn)})
    root->move_child(c, root->child_count() - 1);
  place_banner();
}

Vec2 Hud::shop_screen_size() const {
  Vec2 screen = arena_.portrait() ? Vec2{720, 1280} : Vec2{1280, 720};
  if (hud_layer && hud_layer->root()->size().x > 0) screen = hud_layer->root()->size();
  return screen;
}

void Hud::show_shop() {
  hud->hide();
  pause_btn->set_show_text(true);
  ShopScreenParts parts = build_shop_screen(run_, arena_, shop_screen_size());
  clear_overlay();
  card_buttons = parts.card_buttons;
  lock_btn = parts.lock_btn;
  reroll_btn = parts.reroll_btn;
  start_btn = parts.start_btn;
  afford_check = parts.afford_check;
  show_overlay(std::move(parts.root), SHOP_TOP_MARGIN);
  overlay_kind_ = OverlayKind::Shop;
  overlay_size_ = hud_layer->root()->size();

  std::vector<Control*> cards(card_buttons.begin(), card_buttons.end());
  std::vector<Control*> bottom;
  for (Control* b : {static_cast<Control*>(lock_btn), static_cast<Control*>(reroll_btn),
                     static_cast<Control*>(start_btn), static_cast<Control*>(afford_check)})
    if (b) bottom.push_back(b);
  Control* down = run_.shop().lock_picking && !bottom.empty() ? bottom.front() : start_btn;
  if (!cards.empty()) ui::link_row(cards, nullptr, down);
  ui::link_row(bottom, cards.empty() ? nullptr : cards.front(), nullptr);
  if (!cards.empty()) ui::remember_focus(cards, bottom, Side::Top);
  // Several rebuilds in one frame still focus once, with the last request.
  if (!tree()) {
    apply_refocus();
  } else if (!refocus_pending_) {
    refocus_pending_ = true;
    tree()->call_deferred(*this, [this] {
      refocus_pending_ = false;
      apply_refocus();
    });
  }
}

void Hud::apply_refocus() {
  if (run_.state() != RunState::SHOP || !overlay) return;
  ShopFocus which = run_.take_shop_focus();
  Control* target = start_btn;
  switch (which.target) {
    case ShopFocus::Target::Reroll: target = reroll_btn; break;
    case ShopFocus::Target::Lock:
      if (lock_btn) target = lock_btn;
      break;
    case ShopFocus::Target::Card:
      if (which.card >= 0 && size_t(which.card) < card_buttons.size()) target = card_buttons[size_t(which.card)];
      break;
    case ShopFocus::Target::None: break;
  }
  // A disabled target still shows where the player was.
  if (target) target->grab_focus();
}

void Hud::show_end(bool won, bool level_unlocked) {
  hud->hide();
  pause_btn->hide();
  EndScreenParts parts = build_end_screen(run_, won, level_unlocked, hud_layer->root()->size().x);
  clear_overlay();
  try_again_btn = parts.try_again;
  main_menu_btn = parts.main_menu;
  show_overlay(std::move(parts.root), 0);
  overlay_kind_ = OverlayKind::End;
  end_won_ = won;
  end_unlocked_ = level_unlocked;
  overlay_size_ = hud_layer->root()->size();
  ui::link_row({try_again_btn, main_menu_btn});
  if (tree()) tree()->call_deferred(*this, [this] { if (try_again_btn) try_again_btn->grab_focus(); });
}

void Hud::show_pause_menu(bool open) {
  if (open) {
    update_hud();  // the paused frame shows the run as it stands
    focus_before_pause_ = hud_layer->root()->focus_owner();
    pause_menu = pause_layer->root()->add_child(std::make_unique<PauseMenu>(run_, arena_));
    return;
  }
  if (PauseMenu* pm = pause_menu.get()) {
    pm->hide();
    pm->queue_free();
  }
  pause_menu.reset();
  if (run_.state() != RunState::SHOP || !tree()) {
    focus_before_pause_.reset();
    return;
  }
  tree()->call_deferred(*this, [this] {
    Control* back = focus_before_pause_.get();
    focus_before_pause_.reset();
    if (back && back->can_take_focus() && !back->is_queued_for_deletion()) back->grab_focus();
    else if (!card_buttons.empty()) card_buttons.front()->grab_focus();
  });
}

void Hud::show_how_to() {
  update_hud();
  auto popup = std::make_unique<HowToPopup>(arena_.context().settings);
  popup->closed.connect(*this, [this] { run_.how_to_closed(); });
  how_to = pause_layer->root()->add_child(std::move(popup));
}

void Hud::toggle_debug_panel() {
  if (DebugPanel* open = debug_panel.get()) {
    open->queue_free();
    debug_panel.reset();
    return;
  }
  // The panel lives in the pause layer so it works while the game is paused.
  debug_panel = pause_layer->root()->add_child(std::make_unique<DebugPanel>(run_, arena_));
}

void Hud::on_wave_started() {
  clear_overlay();
  hud->show();
  pause_btn->set_show_text(false);
  pause_btn->set_visible(run_.autostart());
}

}  // namespace umbra
