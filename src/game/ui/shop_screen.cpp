#include "game/ui/shop_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/art/art.h"
#include "game/data/data.h"
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/run_view.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/hud.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/thought_picture.h"
#include "game/ui/ui.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"

namespace umbra {

namespace {

constexpr Color CARD_FILL{0.1f, 0.07f, 0.15f};
constexpr Color LOCKED_BORDER{1.0f, 0.85f, 0.55f};
constexpr Color COMING_COLOR{1.0f, 0.75f, 0.5f};
constexpr Color EMPTY_BORDER{0.5f, 0.4f, 0.7f};

std::string format(const char* fmt, int v) {
  char b[96];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

Label* add_label(Control* parent, std::unique_ptr<Label> l) { return parent->add_child(std::move(l)); }

// The line wraps only between its parts ("  ·  "), never inside one ("Atk
// speed"): a single space between two words becomes a no-break space.
std::string unbroken_parts(const std::string& line) {
  std::string out;
  out.reserve(line.size() + 16);
  for (size_t i = 0; i < line.size(); ++i) {
    bool lone = line[i] == ' ' && i > 0 && i + 1 < line.size() && line[i - 1] != ' ' && line[i + 1] != ' ';
    if (lone) out += "\xC2\xA0";
    else out += line[i];
  }
  return out;
}

constexpr float CARD_WIDTH = 190;
// On a narrow screen a card gives up this much width before the cards
// break into a second row.
constexpr float CARD_LEAST = 176;
constexpr float CARD_MARGIN = 10;
constexpr float CARD_GAP = 10;
constexpr float COLUMN_GAP = 10;
constexpr float COMING_GAP = 10;
constexpr float COMING_PICTURE = 40;
constexpr float ICON_SIZE = 40;
constexpr float LOCK_SIZE = 26;
constexpr float TOP_GAP = 8;
constexpr float TITLE_WIDTH = 125;
// A narrowed title still holds a long word ("Elongated") on one line.
constexpr float TITLE_LEAST = 96;
// The card's pictures shrink to no less than this share of their size.
constexpr float PICTURE_LEAST = 0.6f;
constexpr float TEXT_WIDTH = 170;
// However short the screen, this much of what scrolls shows.
constexpr float SCROLL_VIEW_LEAST = 120;
// How far the shop panel may reach into its top and its bottom margin:
// the bottom one ends 4 above the banner line (Hud::SHOP_BOTTOM_MARGIN).
constexpr float MARGIN_GIVE = 4;

// The minimum size of a control built outside the tree. A cached size there
// misses what was added below its children since, so the whole subtree is
// measured again, leaves first.
Vec2 measured(Control* c) {
  for (size_t i = 0; i < c->child_count(); ++i)
    if (auto* child = dynamic_cast<Control*>(c->child(i))) measured(child);
  c->update_minimum_size();
  return c->combined_minimum_size();
}

std::string loadout_text(const RunView& run) {
  const Player& p = run.creature();
  char b[256];
  std::snprintf(b, sizeof b,
                "Tentacles %d/6  \xC2\xB7  Items %d  \xC2\xB7  HP %d  \xC2\xB7  Armor %s  \xC2\xB7  Damage %d%%  \xC2\xB7  "
                "Atk speed %d%%  \xC2\xB7  Range %d%%  \xC2\xB7  Speed %d%%",
                int(p.weapons.size()), int(p.items.size()), int(std::lround(p.max_hp())),
                data::number_text(p.stats.armor).c_str(), int(std::lround(p.stats.damage_mult * 100)),
                int(std::lround(p.stats.attack_speed_mult * 100)), int(std::lround(p.stats.range_mult * 100)),
                int(std::lround(p.stats.speed_mult * 100)));
  return b;
}

}  // namespace

std::string card_button_text(const RunView& run, int i) {
  const Offer& o = run.shop().offers[size_t(i)];
  if (o.sold) return "Sold";
  if (run.shop().lock_picking) return o.locked ? "Locked" : "Lock";
  if (o.kind == "weapon" && run.weapons_full()) return "Tentacles Full";
  return format("Buy  %d", o.cost);
}

bool card_button_disabled(const RunView& run, int i) {
  const Offer& o = run.shop().offers[size_t(i)];
  if (o.sold) return true;
  if (run.shop().lock_picking) return o.locked;
  return run.purse() < o.cost || (o.kind == "weapon" && run.weapons_full());
}

namespace {

// Card i at `width`, or at its own width when 0.
std::unique_ptr<Control> offer_card(RunView& run, const ArenaView& arena, int i, Button** button, float width) {
  const Offer& o = run.shop().offers[size_t(i)];
  Art* art = arena.context().art;
  bool weapon = o.kind == "weapon";
  const data::WeaponDef* wdef = weapon ? data::weapon(o.id) : nullptr;
  data::ItemParts parts = weapon ? data::ItemParts{o.id, 2} : data::item_parts(o.id);
  const data::ItemDef* idef = weapon ? nullptr : data::item(parts.id);
  int tier = weapon ? 2 : parts.tier;
  Color tier_col = offer_tier_color(o.kind, tier);

  // At a given width the title and the texts give way; else the card takes
  // what its parts ask for.
  TextureRef icon = sprite_ref(art, std::string(weapon ? "icons/weapon_" : "icons/item_") + std::string(parts.id));
  float title_w = TITLE_WIDTH, text_w = TEXT_WIDTH, icon_size = ICON_SIZE, lock_size = LOCK_SIZE;
  if (width > 0) {
    float inner = width - 2 * CARD_MARGIN;
    // The title narrows first; below its least width the pictures beside it shrink.
    auto beside = [&](float k) {
      return (icon ? ICON_SIZE * k + TOP_GAP : 0) + (o.locked ? TOP_GAP + LOCK_SIZE * k : 0);
    };
    float k = 1.0f;
    if (inner - beside(1.0f) < TITLE_LEAST && beside(1.0f) > beside(0.0f))
      k = std::max(PICTURE_LEAST, (inner - TITLE_LEAST - beside(0.0f)) / (beside(1.0f) - beside(0.0f)));
    icon_size = std::round(ICON_SIZE * k);
    lock_size = std::round(LOCK_SIZE * k);
    title_w = std::clamp(inner - beside(k), TITLE_LEAST, TITLE_WIDTH);
    text_w = std::min(TEXT_WIDTH, inner);
  }
  auto card = std::make_unique<PanelContainer>("OfferCard");
  card->set_custom_minimum_size({width > 0 ? width : CARD_WIDTH, 0});
  card->add_style_override("panel",
                           ui::box(CARD_FILL, o.locked ? LOCKED_BORDER : tier_col.darkened(0.3f), 10, int(CARD_MARGIN)));
  auto* col = card->add<VBoxContainer>("Column");
  col->set_separation(4);

  auto* top = col->add<HBoxContainer>("Top");
  top->set_separation(int(TOP_GAP));
  if (icon) top->add_child(ui::icon_rect(icon, icon_size));
  auto* names = top->add<VBoxContainer>("Names");
  names->set_separation(0);
  names->h_size_flags = SIZE_EXPAND_FILL;
  std::string title = weapon ? (wdef ? std::string(wdef->name) : o.id) : data::item_name(o.id);
  auto* title_l = add_label(names, ui::wrapped(title, 17, tier_col, title_w));
  title_l->set_name("Title");
  std::string kind_line;
  if (weapon) {
    kind_line = "Weapon";
    Profile* pr = arena.context().profile;
    if (run.autostart() && pr && !pr->is_weapon_unlocked(o.id)) kind_line += "  \xC2\xB7  NEW";
  } else {
    kind_line = tier <= 1 ? "Lesser Item" : tier >= 3 ? "Greater Item" : "Item";
  }
  add_label(names, ui::label(kind_line, 13, ui::MUTED))->set_name("Kind");
  if (o.locked) top->add_child(lock_icon(art, lock_size));

  std::string desc;
  if (wdef) desc = std::string(wdef->desc) + "\n" + data::weapon_stats(*wdef);
  else if (idef) desc = std::string(idef->desc);
  auto* desc_l = add_label(col, ui::wrapped(desc, 14, ui::TEXT, text_w));
  desc_l->set_name("Desc");
  desc_l->v_size_flags = SIZE_EXPAND_FILL;
  if (!weapon) add_label(col, ui::wrapped(data::item_effect(o.id), 15, ui::GOOD, text_w))->set_name("Effect");

  auto btn = ui::button(card_button_text(run, i), [&run, i] { run.press_card(i); }, 18, {0, 44});
  btn->set_disabled(card_button_disabled(run, i));
  *button = col->add_child(std::move(btn));
  return card;
}

// The row naming the next wave's new kinds with their pictures; null when
// none. With a room its text wraps where the row would be wider.
std::unique_ptr<Control> coming_line(const ArenaView& arena, const std::vector<std::string_view>& kinds, float room) {
  std::string names;
  for (std::string_view k : kinds) {
    const data::EnemyDef* def = data::enemy(k);
    if (!def) continue;
    if (!names.empty()) names += " and ";
    names += def->name;
  }
  if (names.empty()) return nullptr;
  auto row = std::make_unique<HBoxContainer>("Coming");
  row->set_separation(COMING_GAP);
  row->set_alignment(BoxAlign::Center);
  std::string text = "Next wave brings something new: " + names;
  float pictures = float(kinds.size()) * (COMING_PICTURE + COMING_GAP);
  auto* l = add_label(row.get(), room > 0 ? ui::fitted(text, 17, COMING_COLOR, room - pictures)
                                          : ui::label(text, 17, COMING_COLOR));
  l->balance_lines = true;
  l->v_size_flags = SIZE_SHRINK_CENTER;
  if (Art* art = arena.context().art)
    for (std::string_view k : kinds)
      if (std::unique_ptr<Control> picture = thought_picture(art, k, COMING_PICTURE)) row->add_child(std::move(picture));
  return row;
}

}  // namespace

ShopScreenParts build_shop_screen(RunView& run, const ArenaView& arena, Vec2 screen) {
  ShopScreenParts out;
  Settings* st = arena.context().settings;
  Art* art = arena.context().art;
  bool portrait = arena.portrait();
  // The room the overlay leaves the shop: lines wrap to its width, and the
  // cards scroll when they are taller than what is left of its height.
  float room = screen.x - 2 * Hud::SHOP_PANEL_MARGIN - 16;
  float tall = screen.y - Hud::SHOP_TOP_MARGIN - Hud::SHOP_BOTTOM_MARGIN - 2 * Hud::SHOP_PANEL_MARGIN;
  auto column = std::make_unique<VBoxContainer>("Shop");
  column->set_separation(COLUMN_GAP);
  Control* c = column.get();

  auto* head = c->add<HBoxContainer>("Head");
  head->set_separation(24);
  head->set_alignment(BoxAlign::Center);
  add_label(head, ui::label(format("Wave %d Survived", run.wave()), 26))->set_name("Survived");
  head->set_separation(room < 400 ? 12 : 24);
  auto* purse = add_label(head, ui::label(format("Memories: %d", run.purse()), 22, Hud::PURSE_COLOR));
  purse->set_name("Purse");
  purse->v_size_flags = SIZE_SHRINK_CENTER;

  if (run.shop().lock_picking) {
    add_label(c, ui::fitted(LOCK_PICK_NOTE, 17, Hud::LOCK_COLOR, room))->set_name("Note");
  } else if (!run.shop().note.empty()) {
    add_label(c, ui::fitted(run.shop().note, 17, ui::GOOD, room))->set_name("Note");
  }

  // Measuring needs the theme's fonts before the column joins the HUD layer.
  column->set_theme(&ui::theme());
  float fixed_h = measured(column.get()).y;

  // Everything below the head: one area that scrolls when the screen is
  // short, so a whole card shows with the head still in view.
  ScrollContainer* area = nullptr;
  Control* body_inset = ui::scroll_box(c, "ShopScroll", &area);
  area->set_v_size_flags(SIZE_FILL);
  area->set_h_size_flags(SIZE_FILL);
  auto* body = body_inset->add<VBoxContainer>("Body");
  body->set_separation(COLUMN_GAP);
  body->h_size_flags = SIZE_EXPAND_FILL;

  // Lines in the scroll area leave room for its bar and the focus ring.
  float across = room - ui::SCROLL_BAR - 2 * ui::RING_ROOM;
  if (auto coming = coming_line(arena, data::new_enemies_at(run.wave() + 1), across)) {
    coming->h_size_flags = SIZE_SHRINK_CENTER;
    body->add_child(std::move(coming));
  }

  int n = int(run.shop().offers.size());
  if (n == 0) {
    auto* panel = body->add<PanelContainer>("Empty");
    panel->add_style_override("panel", ui::box(CARD_FILL, EMPTY_BORDER, 10, 18));
    panel->h_size_flags = SIZE_SHRINK_CENTER;
    std::string text = "Nothing you can afford yet.\nSave up for the next wave";
    text += run.purse() >= run.shop().reroll_cost ? ", or reroll." : ".";
    add_label(panel, ui::label(text, 19, ui::TEXT, HAlign::Center));
    out.cards = panel;
  } else {
    // A row of cards (two columns in portrait). Where the cards do not fit
    // across at their own widths they narrow, down to CARD_LEAST; below that
    // they break into two columns, then one.
    std::vector<std::unique_ptr<Control>> built(static_cast<size_t>(n));
    std::vector<Button*> buttons(static_cast<size_t>(n));
    std::vector<float> natural(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      built[size_t(i)] = offer_card(run, arena, i, &buttons[size_t(i)], 0);
      built[size_t(i)]->set_theme(&ui::theme());
      natural[size_t(i)] = measured(built[size_t(i)].get()).x;
      built[size_t(i)]->set_theme(nullptr);
    }
    auto width_at = [&](int cols) {
      float w = CARD_GAP * float(cols - 1);
      for (int col = 0; col < cols; ++col) {
        float widest = 0;
        for (int i = col; i < n; i += cols) widest = std::max(widest, natural[size_t(i)]);
        w += widest;
      }
      return w;
    };
    int cols = portrait ? std::min(n, 2) : n;
    float cell = 0;  // 0: each card at its own width
    while (width_at(cols) > across) {
      float share = std::floor((across - CARD_GAP * float(cols - 1)) / float(cols));
      if (share >= CARD_LEAST || cols == 1) {
        cell = std::max(1.0f, std::min(share, *std::max_element(natural.begin(), natural.end())));
        break;
      }
      cols = cols > 2 ? 2 : 1;
    }
    if (cell > 0)
      for (int i = 0; i < n; ++i) built[size_t(i)] = offer_card(run, arena, i, &buttons[size_t(i)], cell);

    // Filled before it joins the body, so the body measures it whole.
    std::unique_ptr<Container> cards;
    if ((portrait || cols < n) && n > 1) {
      auto g = std::make_unique<GridContainer>(cols, "Cards");
      g->add_constant_override("h_separation", int(CARD_GAP));
      g->add_constant_override("v_separation", int(CARD_GAP));
      cards = std::move(g);
    } else {
      auto row = std::make_unique<HBoxContainer>("Cards");
      row->set_separation(int(CARD_GAP));
      cards = std::move(row);
    }
    cards->h_size_flags = SIZE_SHRINK_CENTER;
    for (int i = 0; i < n; ++i) {
      Control* card = cards->add_child(std::move(built[size_t(i)]));
      Button* b = buttons[size_t(i)];
      // A card's button in view brings its whole card (its title) with it.
      b->focus_entered.connect([area, card] { area->ensure_control_visible(card); });
      out.card_buttons.push_back(b);
    }
    out.cards = body->add_child(std::move(cards));
  }

  auto loadout = ui::fitted(unbroken_parts(loadout_text(run)), 14, ui::MUTED, portrait ? std::min(across, 400.0f) : across);
  loadout->set_name("Loadout");
  body->add_child(std::move(loadout));

  auto* bottom = body->add<HBoxContainer>("Bottom");
  bottom->set_separation(16);
  bottom->set_alignment(BoxAlign::Center);
  if (run.shop().locks > 0 || run.shop().lock_picking) {
    auto lock = ui::button(run.shop().locks > 1 ? format("x%d", run.shop().locks) : std::string(), [&run] { run.toggle_lock_pick(); }, 18,
                           {62, 50});
    if (TextureRef t = sprite_ref(art, "icons/lock")) {
      lock->set_icon(t);
      lock->set_icon_size(std::min(34.0f, float(t->height())));
    } else if (lock->text().empty()) {
      lock->set_text("Lock");
    }
    lock->set_toggle_mode(true);
    lock->set_pressed_no_signal(run.shop().lock_picking);
    lock->tooltip_text = run.shop().lock_picking ? "Put the Lock back" : "Lock: keep one card for the next wave";
    lock->set_name("LockButton");
    out.lock_btn = bottom->add_child(std::move(lock));
  }
  auto reroll = ui::button(format("Reroll (%d)", run.shop().reroll_cost), [&run] { run.reroll(); }, 20, {170, 50});
  reroll->set_disabled(run.purse() < run.shop().reroll_cost || run.shop().lock_picking);
  reroll->set_name("Reroll");
  out.reroll_btn = bottom->add_child(std::move(reroll));
  auto start = ui::button(format("Start Wave %d", run.wave() + 1), [&run] { run.start_wave(); }, 20, {190, 50});
  start->set_disabled(run.shop().lock_picking);
  start->set_name("StartWave");
  out.start_btn = bottom->add_child(std::move(start));

  auto check = std::make_unique<CheckBox>(AFFORD_TEXT, "AffordOnly");
  check->focus_mode = FocusMode::All;
  check->add_font_size_override("font_size", 16);
  check->set_pressed_no_signal(st ? st->v(settings::AFFORDABLE_OFFERS) : true);
  check->tooltip_text = AFFORD_TOOLTIP;
  check->toggled.connect([st, raw = check.get()](bool on) {
    play_ui_sound(*raw, "ui_click");
    if (st) st->set_value(settings::AFFORDABLE_OFFERS, on);
  });
  // Ends the bottom row where that fits across, else a centred line of its own.
  float row_w = bottom->combined_minimum_size().x + 16 + check->combined_minimum_size().x;
  if (portrait || row_w > across) {
    check->h_size_flags = SIZE_SHRINK_CENTER;
    out.afford_check = body->add_child(std::move(check));
  } else {
    out.afford_check = bottom->add_child(std::move(check));
  }
  std::vector<Control*> row_items;
  for (size_t i = 0; i < bottom->child_count(); ++i)
    if (auto* b = dynamic_cast<Control*>(bottom->child(i))) row_items.push_back(b);
  ui::squeeze_row(row_items, 16, across);

  // The area shows all of the body when it fits; else what is left below the head.
  float body_h = measured(body).y + 2 * ui::RING_ROOM;
  column->set_theme(nullptr);
  float left = tall - fixed_h - COLUMN_GAP;
  // A body just over the room shows whole: the centred panel then reaches
  // a few units into its margins, which stay clear of the pause button and
  // the banner line, rather than scroll by a line's rounding.
  if (body_h - left <= 2 * MARGIN_GIVE) left = body_h;
  area->set_custom_minimum_size({0, std::clamp(left, std::min(body_h, SCROLL_VIEW_LEAST), body_h)});
  out.root = std::move(column);
  return out;
}

}  // namespace umbra

