/*
 * Builds the game's options menu: a tabbed panel whose setting rows come from constant tables,
 * plus hand-built key bindings, a soundtrack section, erase actions and debug rows. Entering the
 * tree triggers the build. Each row reads its setting once, when it is made, and writes changes
 * back at once, so a bulk reset has to be followed by rebuilding the tabs concerned. Rows are also
 * rebuilt when the panel's usable width changes. A binding capture spans several calls: a button
 * starts it, a gate node feeds it input, and a bind, a cancel or a timeout ends it.
 */
#include "game/ui/options_screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>

#include "game/game_context.h"
#include "game/input/bindings.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/options_debug.h"
#include "game/ui/options_rows.h"
#include "game/ui/options_soundtrack.h"
#include "game/ui/prompt_label.h"
#include "game/ui/stick_scroll.h"
#include "game/ui/ui.h"
#include "platform/input_map.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/scroll_container.h"

namespace umbra {

namespace {

// The setting that stores a binding kind.
Setting<IntDict> binding_store(BindingKind kind) { return kind == BindingKind::Key ? settings::KEYS : settings::PADS; }

// Both values go to ui::panel_size when the panel is built and again on every resize. The two
// places must pass the same pair, or the first resize would change the layout without need.
constexpr Vec2 PANEL_LANDSCAPE{1000, 630};
constexpr float PANEL_TALL = 0.86f;
// Captions are at least this wide; a portrait screen (720 units across)
// cannot fit the wide caption beside a 330-unit control inside the frame.
constexpr float CAPTION_MIN = 250;
constexpr float CAPTION_MIN_NARROW = 170;
// A row's control and the gap before it.
constexpr float ROW_CONTROL = 330 + 16;
// The tab container's inner margins, on both sides together.
constexpr float TABS_MARGINS = 2 * 18;
// Width of one binding button in the three-column layout. Two buttons, two 14-unit gaps and the
// name column add up to 2 * 190 + 2 * 14 + 150 = 558, the least room that layout accepts.
constexpr float BINDING_BUTTON = 190;
constexpr float CHOICE_FONT_SMALLEST = 14;
constexpr float DATA_FONT_SMALLEST = 16;
// Room an action's name takes beside its buttons.
constexpr float BINDING_NAME = 150;
constexpr float BINDING_FONT_NARROW = 17;
// The tab bar shrinks its font until every tab fits across the panel.
constexpr float TAB_FONT = 21;
// Below this the bar wraps onto a second row instead: a player who raised
// the Interface Size wants larger text, not smaller.
constexpr float TAB_FONT_SMALLEST = 17;
// A panel narrower than this puts the tabs prompt above the bottom row.
constexpr float NARROW_BOTTOM = 640;

// Selects the builder in build_rows(): slider_row, switch_row or choice_row. A new kind needs a
// case there too, or its rows are silently left out.
enum class RowKind : uint8_t { Slider, Switch, Choice };
// Which builds show a row.
enum class Where : uint8_t { Everywhere, NotMobile, NotWeb, MobileOnly, DesktopOnly };

// One drop-down entry. The value has to be spelled exactly as value_text() writes the stored
// setting, because choice_row() finds the current entry by comparing the two strings.
struct Choice {
  std::string_view value;  // as stored; numeric rows store it as a number
  std::string_view caption;
};

// Describes one row of a tab. Which fields count depends on the kind: range, step, format and
// zero_text are read for sliders, options and numeric for choices. slider_row() passes no note on,
// so a note shows up on switches and choices only. The strings and options are views, so whatever
// they point to must outlive the row's signal handlers; the tables below have static storage.
struct RowSpec {
  RowKind kind = RowKind::Switch;
  SettingId key;
  std::string_view caption;
  Where where = Where::Everywhere;
  std::span<const Choice> options = {};
  // When set, the chosen value goes through std::stoi and is stored as an integer. Each option
  // value must then start with a number, since std::stoi throws on text it cannot parse.
  bool numeric = false;
  int low = 0, high = 100, step = 1;
  std::string_view format = "%d%%";
  std::string_view zero_text = {};  // shown instead of the format at 0
  std::string_view note = {};
};

// With a single entry the drop-down is shown disabled; a second entry here is enough to enable it.
constexpr Choice LANGUAGES[] = {{"en", "English"}};
// Shares its setting and its stored values with WINDOW_SHAPES; just the captions differ. The rows
// using them are marked MobileOnly and DesktopOnly, so no build shows both.
constexpr Choice PHONE_ORIENTATIONS[] = {
    {"portrait", "Portrait"}, {"landscape", "Landscape"}, {"auto", "Auto (Turn With the Phone)"}};
constexpr Choice WINDOW_SHAPES[] = {
    {"landscape", "Landscape (Wide)"}, {"portrait", "Portrait (Tall)"}, {"auto", "Free (Resize It Yourself)"}};
constexpr Choice WINDOW_MODES[] = {
    {"windowed", "Windowed"}, {"borderless", "Borderless Fullscreen"}, {"fullscreen", "Exclusive Fullscreen"}};
// The unlimited entry is stored as the integer 0, so code that reads this setting must treat 0 as
// "no limit" and not as a rate.
constexpr Choice FRAME_RATES[] = {{"30", "30"},   {"60", "60"},   {"120", "120"},
                                  {"144", "144"}, {"240", "240"}, {"0", "Unlimited"}};
constexpr Choice AIM_MODES[] = {{"auto", "Automatic (Nearest Enemy)"}, {"manual", "Manual (Mouse or Right Stick)"}};
constexpr Choice SIDES[] = {{"left", "Left"}, {"right", "Right"}};
constexpr Choice UI_SCALES[] = {{"80", "80%"},   {"90", "90%"},   {"100", "100%"},
                                {"110", "110%"}, {"125", "125%"}, {"150", "150%"}};

// Rows appear in table order. The volume sliders keep the default range of 0 to 100 and override
// just the step. build_rows() puts the soundtrack section after these when there is a music
// service.
constexpr RowSpec AUDIO_ROWS[] = {
    {.kind = RowKind::Slider, .key = settings::MASTER_VOLUME, .caption = "Master Volume", .step = 5},
    {.kind = RowKind::Slider, .key = settings::MUSIC_VOLUME, .caption = "Music Volume", .step = 5},
    {.kind = RowKind::Slider, .key = settings::SFX_VOLUME, .caption = "Sound Effects Volume", .step = 5},
    {.kind = RowKind::Switch, .key = settings::MUTE, .caption = "Mute All Sound"},
    {.kind = RowKind::Switch, .key = settings::MUTE_UNFOCUSED, .caption = "Mute in Background"},
    {.kind = RowKind::Switch,
     .key = settings::NOW_PLAYING,
     .caption = "Song Popups",
     .note = "A card in the corner names each song as it starts."},
};

// ORIENTATION is listed twice with different captions and conditions. A web build that is not
// mobile shows neither of the two.
constexpr RowSpec DISPLAY_ROWS[] = {
    {.kind = RowKind::Choice,
     .key = settings::LANGUAGE,
     .caption = "Language",
     .options = LANGUAGES,
     .note = "More languages later."},
    {.kind = RowKind::Choice,
     .key = settings::ORIENTATION,
     .caption = "Screen Orientation",
     .where = Where::MobileOnly,
     .options = PHONE_ORIENTATIONS,
     .note = "Auto turns the game when you turn your phone, pausing a wave while it does."},
    {.kind = RowKind::Choice,
     .key = settings::ORIENTATION,
     .caption = "Window Shape",
     .where = Where::DesktopOnly,
     .options = WINDOW_SHAPES,
     .note = "Portrait makes the window tall, like a phone held upright. The game lays itself out for whatever "
             "shape the window is."},
    {.kind = RowKind::Choice,
     .key = settings::WINDOW_MODE,
     .caption = "Window Mode",
     .where = Where::DesktopOnly,
     .options = WINDOW_MODES},
    {.kind = RowKind::Switch,
     .key = settings::VSYNC,
     .caption = "VSync",
     // A page is always drawn in step with the screen.
     .where = Where::NotWeb,
     .note = "Syncs to your screen's refresh rate; stops tearing."},
    {.kind = RowKind::Choice,
     .key = settings::MAX_FPS,
     .caption = "Frame Rate Limit",
     .options = FRAME_RATES,
     .numeric = true},
    {.kind = RowKind::Switch, .key = settings::SHOW_FPS, .caption = "FPS Counter"},
    {.kind = RowKind::Slider, .key = settings::SCREEN_SHAKE, .caption = "Screen Shake", .step = 10, .zero_text = "Off"},
    {.kind = RowKind::Switch, .key = settings::DAMAGE_NUMBERS, .caption = "Damage Numbers"},
    {.kind = RowKind::Switch, .key = settings::SHOW_TIPS, .caption = "How-to-Play Popup"},
};

constexpr RowSpec CONTROLS_ROWS[] = {
    {.kind = RowKind::Choice,
     .key = settings::AIM_MODE,
     .caption = "Aiming",
     .where = Where::NotMobile,
     .options = AIM_MODES,
     .note = "Automatic: each tentacle fires at the closest thought in range.\nManual: all tentacles fire where you "
             "aim."},
    {.kind = RowKind::Choice,
     .key = settings::JOYSTICK_SIDE,
     .caption = "Touch Joystick Side",
     .options = SIDES,
     .note = "Touch screens: the side you drag on to move. The ability buttons move to the other side."},
    {.kind = RowKind::Slider,
     .key = settings::JOYSTICK_SIZE,
     .caption = "Touch Joystick Size",
     .low = 60,
     .high = 150,
     .step = 10},
    {.kind = RowKind::Switch, .key = settings::HAPTICS, .caption = "Vibration and Rumble"},
    {.kind = RowKind::Switch, .key = settings::PAUSE_UNFOCUSED, .caption = "Pause in Background"},
};

constexpr RowSpec GAMEPLAY_ROWS[] = {
    {.kind = RowKind::Switch,
     .key = settings::AFFORDABLE_OFFERS,
     .caption = "Only Offer Cards I Can Afford",
     .note = "The shop only shows cards you can pay for right now, so some shops have fewer cards (or none). Off "
             "while you hold a Lock, so you can lock something to save up for. Also on the shop screen."},
};

constexpr RowSpec ACCESSIBILITY_ROWS[] = {
    {.kind = RowKind::Switch,
     .key = settings::REDUCE_FLASHING,
     .caption = "Reduce Flashing",
     .note = "Softer hit flashes, ability glows and pulses."},
    {.kind = RowKind::Choice,
     .key = settings::UI_SCALE,
     .caption = "Interface Size",
     .options = UI_SCALES,
     .numeric = true,
     .note = "Scales the HUD and every menu."},
    {.kind = RowKind::Switch,
     .key = settings::COLORBLIND,
     .caption = "Colorblind-Friendly Marks",
     .note = "Adds shapes so nothing relies on color alone: pips on memory shards (1-4 = value tier), horns + a "
             "dashed ring on elites, and different ring styles for Recall and Forget."},
};

// The width a tab's rows get inside a panel of that size.
float row_room(Vec2 panel) { return ui::panel_room(panel) - TABS_MARGINS - ui::SCROLL_BAR - 2 * ui::RING_ROOM; }

// Captions beside their controls where there is room, narrower on a tall
// screen, above them (0) when even that does not fit.
float caption_for(float room) {
  // Beside a control, the wide caption needs 250 + 346 = 596 units and the narrow one 170 + 346 =
  // 516. So a room of 600 gives 250, 550 gives 170, and 500 gives 0, which puts the caption above.
  if (room >= CAPTION_MIN + ROW_CONTROL) return CAPTION_MIN;
  if (room >= CAPTION_MIN_NARROW + ROW_CONTROL) return CAPTION_MIN_NARROW;
  return 0;
}

// The data and debug tabs have no table and get an empty span, as does an unknown id. build_rows()
// fills those two by other means.
std::span<const RowSpec> rows_of(std::string_view tab) {
  if (tab == "audio") return AUDIO_ROWS;
  if (tab == "display") return DISPLAY_ROWS;
  if (tab == "controls") return CONTROLS_ROWS;
  if (tab == "gameplay") return GAMEPLAY_ROWS;
  if (tab == "accessibility") return ACCESSIBILITY_ROWS;
  return {};
}

bool shown_here(Where where, const Settings& s) {
  // Desktop means neither mobile nor web. The two flags are tested separately below, so a build
  // that is both still shows MobileOnly rows and hides NotWeb ones.
  bool desktop = !s.is_mobile() && !s.is_web();
  switch (where) {
    case Where::Everywhere: return true;
    case Where::NotMobile: return !s.is_mobile();
    case Where::NotWeb: return !s.is_web();
    case Where::MobileOnly: return s.is_mobile();
    case Where::DesktopOnly: return desktop;
  }
  return true;
}

// A setting's value written as the choice tables write theirs.
std::string value_text(const SettingValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return v.as_bool() ? "true" : "false";
    case ValueKind::Int: return std::to_string(v.as_int());
    case ValueKind::Real: {
      double r = v.as_real();
      // A whole number stored as a real must lose its decimals to match a table entry: 60.0
      // becomes "60", where std::to_string would give "60.000000". The 1e9 bound keeps the cast to
      // int64_t in range and sends infinities to the plain conversion.
      if (std::floor(r) == r && std::fabs(r) < 1e9) return std::to_string(int64_t(r));
      return std::to_string(r);
    }
    case ValueKind::Text: return v.as_text();
    default: return {};
  }
}

// Screen Shake at 0 reads "Off" because its row has a zero_text. Master Volume has none, so its 0
// goes through the format like any other value.
std::string slider_text(const RowSpec& r, int v) {
  if (v == 0 && !r.zero_text.empty()) return std::string(r.zero_text);
  return options_rows::fill_int(r.format, v);
}

// Pairs a slider with a label showing its value. The label is refreshed by the same handler that
// stores the setting, so the two stay in step while the player drags.
std::unique_ptr<Control> slider_row(Settings& s, const RowSpec& r, float caption_min) {
  auto box = std::make_unique<HBoxContainer>("Slider");
  box->set_separation(12);
  auto* slider = box->add<HSlider>();
  slider->set_custom_minimum_size({240, 32});
  slider->set_h_size_flags(SIZE_EXPAND_FILL);
  slider->set_v_size_flags(SIZE_SHRINK_CENTER);
  slider->focus_mode = FocusMode::All;
  slider->set_range(float(r.low), float(r.high));
  slider->set_step(float(r.step));
  // The setting's default is handed to as_int() as its fallback argument, so the slider does not
  // start from an arbitrary number.
  int v = s.value(r.key).as_int(s.default_of(r.key).as_int());
  slider->set_value_no_signal(float(v));
  auto* value = box->add_child(ui::label(slider_text(r, v), 20, ui::ACCENT));
  value->set_custom_minimum_size({70, 0});
  value->set_v_size_flags(SIZE_SHRINK_CENTER);
  Settings* st = &s;
  // The slider works in floats but the setting holds an integer, so the value is rounded first:
  // 34.6 is shown and stored as 35. The row spec is copied into the handler, which runs long after
  // this function has returned.
  slider->value_changed.connect(*value, [st, r, value](float f) {
    int whole = int(std::lround(f));
    value->set_text(slider_text(r, whole));
    st->set_value(r.key, SettingValue(whole));
  });
  return options_rows::row(r.caption, std::move(box), {}, caption_min);
}

std::unique_ptr<Control> switch_row(Settings& s, const RowSpec& r, float caption_min) {
  bool on = s.value(r.key).as_bool();
  auto sw = std::make_unique<Switch>(on ? "On" : "Off", std::string(setting_name(r.key)));
  sw->set_toggle_mode(true);
  sw->focus_mode = FocusMode::All;
  sw->set_pressed_no_signal(on);
  // Taken before the switch is moved into its row. The handler needs the pointer to change the
  // caption, and the unique_ptr is empty by then.
  Switch* raw = sw.get();
  Settings* st = &s;
  SettingId key = r.key;
  sw->toggled.connect(*raw, [st, key, raw](bool now) {
    raw->set_text(now ? "On" : "Off");
    play_ui_sound(*raw, "ui_click");
    st->set_value(key, SettingValue(now));
  });
  return options_rows::row(r.caption, std::move(sw), r.note, caption_min);
}

// Items are added in table order with their index as id, and the selection handler uses that index
// to look the option up again. Adding an item outside the loop would shift the mapping.
std::unique_ptr<Control> choice_row(Settings& s, const RowSpec& r, float caption_min, float room) {
  auto choice = std::make_unique<OptionButton>(std::string(setting_name(r.key)));
  choice->focus_mode = FocusMode::All;
  choice->set_custom_minimum_size({0, 50});
  // If the stored value matches no option, nothing is selected here and the setting is left as it
  // is until the player picks an entry.
  std::string current = value_text(s.value(r.key));
  for (size_t i = 0; i < r.options.size(); ++i) {
    choice->add_item(std::string(r.options[i].caption), int(i));
    if (r.options[i].value == current) choice->select(int(i));
  }
  // Long entries ("Manual (Mouse or Right Stick)") take a smaller font rather
  // than make the drop-down wider than the column of controls.
  float widest = caption_min > 0 ? ROW_CONTROL - 16 : room;
  // Beside a caption the drop-down may be 346 - 16 = 330 units wide. With the caption above it, it
  // gets the whole row.
  ui::fit_font(*choice, widest, ui::DEFAULT_FONT_SIZE, CHOICE_FONT_SMALLEST);
  // A choice with nothing to choose between stays visible but cannot open.
  if (r.options.size() < 2) choice->set_disabled(true);
  Settings* st = &s;
  // The pointer to the button is captured here because the unique_ptr is moved away in the return
  // below. The spec is copied; its options span still refers to the static table.
  choice->item_selected.connect(*choice, [st, r, from = &*choice](int i) {
    if (i < 0 || size_t(i) >= r.options.size()) return;
    play_ui_sound(*from, "ui_click");
    std::string_view value = r.options[size_t(i)].value;
    // Keeps the stored type stable: "144" is saved as the integer 144, which value_text() turns
    // back into "144" when the row is next built.
    if (r.numeric) st->set_value(r.key, SettingValue(std::stoi(std::string(value))));
    else st->set_value(r.key, SettingValue(std::string(value)));
  });
  return options_rows::row(r.caption, std::move(choice), r.note, caption_min);
}

// The Data tab's entries: each asks through a confirmation before acting.
enum class DataAction : uint8_t { ResetSettings, EraseHistory, EraseAll };
// The text and behavior of one Data tab button. The danger flag picks the button style and is
// passed on to the confirmation as well.
struct DataEntry {
  DataAction action;
  std::string_view button;
  bool danger;
  std::string_view note;
  // Up to three questions, asked in order. Slots left out of an initializer are empty and are
  // skipped when the list is made, so resetting settings asks once while erasing all progress asks
  // three times.
  std::array<std::string_view, 3> steps;
  std::string_view yes;
};
// Button handlers keep pointers to these entries, so the table must keep static storage.
constexpr DataEntry DATA_ENTRIES[] = {
    {DataAction::ResetSettings,
     "Reset All Settings",
     false,
     "Your progress, unlocks and history are not touched.",
     {"Reset EVERY setting (audio, display, controls, accessibility, key bindings) to its default?"},
     "Reset settings"},
    {DataAction::EraseHistory,
     "Erase Run History and Records",
     true,
     "Unlocked weapons, difficulty levels and the codex are kept.",
     {"Erase your run history and all records (best waves, lifetime kills, wins, play time)?",
      "Are you sure? This can't be undone."},
     "Erase"},
    {DataAction::EraseAll,
     "Erase All Progress",
     true,
     "Settings are kept (use \"Reset all settings\" for those).",
     {"Erase ALL progress: unlocked weapons, unlocked difficulty levels, codex discoveries, run history, records "
      "and your saved run?",
      "Everything goes back to a brand-new game. Are you sure?", "Last chance: this can't be undone. Erase everything?"},
     "Erase everything"},
};

// Falls back to the id itself, so a message or button label is never blank for a tab missing from
// the list.
std::string tab_caption(const std::vector<OptionsTab>& tabs, std::string_view id) {
  for (const OptionsTab& t : tabs)
    if (t.id == id) return std::string(t.caption);
  return std::string(id);
}

}  // namespace

// The last child of the screen: input reaches it before any control, so a
// running capture can take keys and buttons before buttons or the tab bar do.
class CaptureGate : public Node {
 public:
  explicit CaptureGate(OptionsScreen* screen) : Node("CaptureGate"), screen_(screen) {}
  // Handled events are skipped so that one press cannot be used twice. The result of
  // capture_input() is not needed, since it marks the events it takes as handled.
  void input(const InputEvent& event) override {
    if (!event.handled && screen_->capturing()) screen_->capture_input(event);
  }

 private:
  OptionsScreen* screen_;  // the parent: outlives the gate
};

OptionsScreen::OptionsScreen(GameContext& context, OptionsHost host)
    : Control("OptionsScreen"), ctx_(context), settings_(*context.settings), memory_(context.screens), host_(host) {
  assert(context.settings && "the options screen edits the settings store");
  focus_layer = true;
  set_anchors_preset(LayoutPreset::FullRect);
  mouse_filter = MouseFilter::Pass;
  // Opened from the pause menu it must run while the game is paused.
  set_process_mode(ProcessMode::Always);
  // Looked up once here; capture_input() compares each pressed key with it during a capture.
  cancel_ = settings_.actions().find_id(UI_CANCEL);
  // The debug tab goes last so that the regular tabs keep the same indices in every build. The
  // remembered tab is stored as an index, and its clamp in build() relies on this order.
  tab_list_.assign(TAB_ORDER.begin(), TAB_ORDER.end());
  if (settings_.dev_build()) tab_list_.push_back(DEBUG_TAB);
}

OptionsScreen::~OptionsScreen() = default;

// The build waits until now because it measures the space available in the parent. The flag keeps
// a second entry into the tree from adding another panel.
void OptionsScreen::enter_tree() {
  Control::enter_tree();
  if (!built_) build();
}

// Gives -1 for an id that is not in the list, such as the debug tab outside a developer build.
int OptionsScreen::tab_index(std::string_view id) const {
  for (size_t i = 0; i < tab_list_.size(); ++i)
    if (tab_list_[i].id == id) return int(i);
  return -1;
}

VBoxContainer* OptionsScreen::page(std::string_view id) const {
  for (const TabPage& p : pages_)
    if (p.id == id) return p.page.get();
  return nullptr;
}

// The column is replaced each time its tab is rebuilt, so callers should fetch it again and not
// keep the pointer. Null means an unknown tab or a column that is gone.
VBoxContainer* OptionsScreen::rows(std::string_view id) const {
  for (const TabPage& p : pages_)
    if (p.id == id) return p.rows.alive() ? p.rows.get() : nullptr;
  return nullptr;
}

// Returns null when there is no live button for that pair, for instance on mobile, where no
// bindings are listed. Callers must check for it.
Button* OptionsScreen::binding_button(BindingKind kind, std::string_view action) const {
  for (const BindingButton& b : bindings_)
    if (b.kind == kind && b.action == action) return b.button.alive() ? b.button.get() : nullptr;
  return nullptr;
}

void OptionsScreen::build() {
  // Order matters below. The room and caption width come first because the rows read them, and
  // every page is registered before the first build_tab(), which finds its page by id.
  built_ = true;
  Vec2 avail = ui::available_size(parent());
  room_ = row_room(ui::panel_size(avail, PANEL_LANDSCAPE, PANEL_TALL));
  caption_min_ = caption_for(room_);
  ui::ScreenPanel sp = ui::screen_panel(ui::panel_size(avail, PANEL_LANDSCAPE, PANEL_TALL), 0.7f);
  panel_ = sp.panel;
  VBoxContainer* body = sp.body;
  body->add_child(ui::title("Options", 36))->set_name("Title");

  tabs_ = body->add<TabContainer>("Tabs");
  tabs_->set_v_size_flags(SIZE_EXPAND_FILL);
  tabs_->focus_mode = FocusMode::All;
  // Pages are added in tab_list_ order, so a tab's index in the container equals its index in the
  // list, as tab_index() assumes.
  for (size_t i = 0; i < tab_list_.size(); ++i) {
    auto* pg = tabs_->add<VBoxContainer>(std::string(tab_list_[i].caption));
    pg->set_separation(10);
    tabs_->set_tab_title(int(i), std::string(tab_list_[i].caption));
    pages_.push_back(TabPage{tab_list_[i].id, pg, {}});
  }
  for (const OptionsTab& t : tab_list_) build_tab(t.id);

  bottom_ = body->add<HBoxContainer>("Bottom");
  bottom_->set_separation(16);
  status_ = bottom_->add_child(ui::wrapped({}, 18, ui::GOOD));
  status_->set_name("Status");
  status_->set_h_size_flags(SIZE_EXPAND_FILL);
  status_->set_v_size_flags(SIZE_SHRINK_CENTER);
  // Mobile builds get no prompt, so prompt_ stays null there and place_prompt() returns without
  // moving anything.
  if (!settings_.is_mobile()) {
    Settings* st = &settings_;
    prompt_ = bottom_->add_child(ui::prompt_label(st, [st] { return st->tabs_prompt() + "   "; }, 16, ui::MUTED));
    prompt_->set_name("TabsPrompt");
    prompt_->set_v_size_flags(SIZE_SHRINK_CENTER);
  }
  place_prompt(ui::panel_room(ui::panel_size(avail, PANEL_LANDSCAPE, PANEL_TALL)) < NARROW_BOTTOM);
  auto* bottom = bottom_;
  // Added after the prompt has been placed, which leaves the wide row in the order status, prompt,
  // Back.
  back_ = bottom->add_child(ui::button("Back", [this] { close(); }, 22, {180, 56}));
  back_->set_name("Back");

  // Hands the panel tree over to this screen. The pointers taken from it above stay usable because
  // only ownership moves, not the nodes.
  add_child(std::move(sp.root));
  add<CaptureGate>(this);
  fit_tab_font(ui::panel_size(avail, PANEL_LANDSCAPE, PANEL_TALL).x);
  // A window resize or a new Interface Size changes the room the panel has.
  resized.connect(*this, [this] { fit_panel(); });

  // Only the regular tabs: a screen last left on Debug opens on Data.
  tabs_->set_current_tab(std::clamp(memory_ ? memory_->options_tab : 0, 0, int(TAB_ORDER.size()) - 1));
  if (memory_) {
    // Written back because the clamp may have changed the remembered index. The handler captures
    // the memory object directly, so later tab changes are recorded without going through the
    // screen.
    memory_->options_tab = tabs_->current_tab();
    tabs_->tab_changed.connect(*this, [memory = memory_](int i) { memory->options_tab = i; });
  }
  // Deferred, since the screen is still entering the tree at this point. The screen may have been
  // closed before the call runs, hence the check.
  tree()->call_deferred(*this, [this] {
    if (!closing_ && tabs_) tabs_->grab_focus();
  });
}

void OptionsScreen::place_prompt(bool narrow) {
  narrow_bottom_ = narrow;
  Label* p = prompt_.get();
  if (!p || !bottom_) return;
  // Beside Back where the row has room; on a narrow panel, a line of its own above it.
  Control* want = narrow ? static_cast<Control*>(bottom_->parent()) : bottom_;
  // Moves the label between the bottom row and the panel body. remove_child() returns ownership,
  // so the label must be handed straight to its new parent or it would be destroyed.
  if (p->parent() != want) {
    std::unique_ptr<Node> moved = p->parent()->remove_child(p);
    want->add_child(std::move(moved));
  }
  if (narrow) {
    // The label takes the bottom row's index and pushes the row down. With Title, Tabs, Bottom,
    // Prompt, it moves from index 3 to 2 and ends up just above Bottom.
    want->move_child(p, bottom_->index_in_parent());
  } else {
    // Puts the label right after the status text. Coming back from the narrow layout, Status,
    // Back, Prompt becomes Status, Prompt, Back.
    want->move_child(p, status_ ? status_->index_in_parent() + 1 : 0);
  }
  p->set_autowrap(narrow);
  p->horizontal_alignment = narrow ? HAlign::Center : HAlign::Left;
  p->update_minimum_size();
}

// Runs on every resize and does the cheap work at once: the panel's size and the tab font. Moving
// the prompt and rebuilding rows are deferred, and happen only if their inputs have changed.
void OptionsScreen::fit_panel() {
  if (!panel_) return;
  Vec2 want = ui::panel_size(size(), PANEL_LANDSCAPE, PANEL_TALL);
  panel_->set_custom_minimum_size(want);
  // The prompt moves only when the width crosses the 640 limit, not on each resize. The new state
  // is captured by value for the deferred call.
  if (bool narrow = ui::panel_room(want) < NARROW_BOTTOM; narrow != narrow_bottom_ && tree())
    tree()->call_deferred(*this, [this, narrow] {
      if (!closing_) place_prompt(narrow);
    });
  fit_tab_font(want.x);
  float room = row_room(want);
  float caption_min = caption_for(room);
  // A change of room matters even with the same caption width, because drop-downs and binding
  // buttons are sized from it. Both fields are stored before deferring, so the rebuild reads the
  // new values and a repeated resize to the same size queues nothing more.
  if ((caption_min != caption_min_ || room != room_) && tree()) {
    caption_min_ = caption_min;
    room_ = room;
    // Not while the layout that reported the new size is running.
    tree()->call_deferred(*this, [this] {
      if (closing_) return;
      for (const OptionsTab& t : tab_list_) build_tab(t.id);
    });
  }
}

// Does nothing until the panel and at least one tab exist. The right edge of the last tab's
// rectangle serves as the width of the whole bar.
void OptionsScreen::fit_tab_font(float panel_width) {
  if (!tabs_ || !panel_ || tabs_->tab_count() == 0) return;
  float room = panel_width - panel_->get_style("panel").content_margin.size().x;
  int last = tabs_->tab_count() - 1;
  // Tries 21, 20, 19, 18 and 17 and stops at the first size that fits. If none does, the override
  // is left at 17.
  for (float size = TAB_FONT; size >= TAB_FONT_SMALLEST; size -= 1) {
    tabs_->add_font_size_override("font_size", size);
    if (tabs_->tab_rect(last).end().x <= room) return;
  }
}

// Replaces a tab's whole content. The first build, a resize, a restore and a full reset all come
// through here, so it has to work on both an empty page and a filled one.
void OptionsScreen::build_tab(std::string_view id) {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const TabPage& p) { return p.id == id; });
  if (it == pages_.end()) return;
  VBoxContainer* pg = it->page.get();
  if (!pg) return;
  // The old rows may be mid-signal (a Restore button rebuilding its own
  // tab), so they go at the frame's end; hidden now so layout skips them.
  bool had_focus = false;
  Control* focused = focus_owner();
  for (const auto& c : pg->children()) {
    // Already replaced by an earlier rebuild whose deletion is still pending.
    if (c->is_queued_for_deletion()) continue;
    // Noted before anything is hidden, so that focus can be given to the new content once the
    // focused control is on its way out.
    if (focused && (c.get() == focused || c->is_ancestor_of(focused))) had_focus = true;
    if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->hide();
    c->queue_free();
  }
  // Must come before build_rows(), which appends the new buttons. Otherwise the list would hold
  // the old and new button for each action.
  if (id == "controls") bindings_.clear();

  ScrollContainer* area = nullptr;
  MarginContainer* inset = ui::scroll_box(pg, "Scroll", &area);
  ui::stick_scroll(area, ctx_.input);
  auto* col = inset->add<VBoxContainer>("Rows");
  col->set_separation(10);
  col->set_h_size_flags(SIZE_EXPAND_FILL);
  it->rows = col;
  build_rows(id, col);

  // The Data tab holds actions and no settings, so it has nothing to restore.
  if (id == "data") return;
  std::string caption = tab_caption(tab_list_, id);
  // The handler needs its own copy, because id is a view that may not last until the button is
  // pressed.
  std::string tab_id(id);
  auto* restore = pg->add_child(
      ui::button("Restore " + caption + " Defaults", [this, tab_id] { restore_defaults(tab_id); }, 20, {0, 50}));
  restore->set_name("Restore");
  restore->set_h_size_flags(SIZE_SHRINK_END);
  // Focus goes to the new Restore button, which stands in for whatever was focused before. It is
  // held by NodeRef because another rebuild could remove it before the deferred call runs.
  if (had_focus) {
    NodeRef<Button> ref(restore);
    tree()->call_deferred(*this, [ref] {
      if (Button* b = ref.get()) b->grab_focus();
    });
  }
}

// Adds the table rows that apply to this platform, then whatever the tab builds by hand. A tab
// without a table consists of its hand-built part alone.
void OptionsScreen::build_rows(std::string_view id, VBoxContainer* col) {
  for (const RowSpec& r : rows_of(id)) {
    if (!shown_here(r.where, settings_)) continue;
    switch (r.kind) {
      case RowKind::Slider: col->add_child(slider_row(settings_, r, caption_min_)); break;
      case RowKind::Switch: col->add_child(switch_row(settings_, r, caption_min_)); break;
      case RowKind::Choice: col->add_child(choice_row(settings_, r, caption_min_, room_)); break;
    }
  }
  if (id == "controls" && !settings_.is_mobile()) add_bindings(col);
  if (id == "audio" && ctx_.music)
    col->add<SoundtrackSection>(*ctx_.music,
                                SoundtrackBuild{.web = settings_.is_web(), .android = ctx_.android, .ios = ctx_.ios});
  if (id == "data") add_data(col);
  if (id == "debug") add_debug_rows(*this, ctx_, col, caption_min_);
}

// Each entry is a button with its note underneath. Pressing a button only opens the confirmation;
// the work happens in run_data_action() once the questions have been answered.
void OptionsScreen::add_data(VBoxContainer* col) {
  col->add_child(
      ui::wrapped("Settings, progress and your saved run are stored on this device.", 18, ui::MUTED, std::min(300.0f, room_)));
  for (const DataEntry& d : DATA_ENTRIES) {
    auto* entry = col->add<VBoxContainer>(std::string(d.button));
    entry->set_separation(4);
    std::unique_ptr<Button> owned = d.danger ? ui::danger_button(std::string(d.button), {}, 21)
                                             : ui::button(std::string(d.button), {}, 21);
    // 380 units, or the room itself when that is smaller: a room of 340 gives a button 340 wide.
    owned->set_custom_minimum_size({std::min(380.0f, room_), 54});
    // The longest ("Erase Run History and Records") takes a smaller font on a narrow panel.
    ui::fit_font(*owned, std::min(380.0f, room_), 21, DATA_FONT_SMALLEST);
    owned->set_h_size_flags(SIZE_SHRINK_BEGIN);
    auto* b = entry->add_child(std::move(owned));
    entry->add_child(ui::wrapped(std::string(d.note), 16, ui::MUTED, std::min(300.0f, room_)));
    const DataEntry* spec = &d;
    b->pressed.connect(*b, [this, spec, b] {
      std::vector<std::string> steps;
      for (std::string_view step : spec->steps)
        if (!step.empty()) steps.emplace_back(step);
      DataAction action = spec->action;
      // The answer arrives later, by which time the screen may be gone, so the callback goes
      // through a NodeRef and not a plain pointer.
      NodeRef<OptionsScreen> self(this);
      ui::confirm(this, std::move(steps), [self, action] {
        if (OptionsScreen* s = self.get()) s->run_data_action(int(action));
      }, std::string(spec->yes), spec->danger, b);
    });
  }
}

// Takes the DataAction as an int. It asks nothing itself, so callers must have the player's
// confirmation first.
void OptionsScreen::run_data_action(int action) {
  switch (DataAction(action)) {
    case DataAction::ResetSettings:
      // Rows read their setting only when built, so all tabs that show settings are rebuilt after
      // the reset. The Data tab shows none and is left alone.
      settings_.reset_all();
      for (const OptionsTab& t : tab_list_)
        if (t.id != "data") build_tab(t.id);
      flash("All settings reset to default.");
      break;
    case DataAction::EraseHistory:
      if (ctx_.profile) ctx_.profile->erase_history_and_records();
      flash("Run history and records erased.", ui::ACCENT);
      break;
    case DataAction::EraseAll:
      if (ctx_.profile) ctx_.profile->erase_all();
      flash("All progress erased.", ui::ACCENT);
      break;
  }
}

// A closed dialog can still be among the children, so finding one is not enough; it must also be
// open.
bool OptionsScreen::confirming() const {
  for (const auto& c : children())
    if (auto* d = dynamic_cast<const ConfirmDialog*>(c.get()); d && !d->closed()) return true;
  return false;
}

void OptionsScreen::add_bindings(VBoxContainer* col) {
  col->add_child(ui::hsep());
  col->add_child(ui::label("Key Bindings", 24, ui::ACCENT))->set_name("Key Bindings");
  // The first name bound to cancel is quoted in the help text, with "?" standing in when nothing
  // is bound.
  std::vector<std::string> cancel = settings_.bound_names(UI_CANCEL, false);
  int32_t pause_key = 0;
  // Pause is described by its fixed key. A value of 0, or a missing action, also shows as "?".
  if (const ActionInfo* a = find_action("pause")) pause_key = a->fixed_key;
  std::string note = "Click a binding, then press the new key or controller button (" +
                     (cancel.empty() ? std::string("?") : cancel.front()) + " cancels). Arrow keys always move and " +
                     (pause_key ? settings_.key_code_name(pause_key) : std::string("?")) +
                     " always pauses. Picking a key that's already used swaps the two.";
  col->add_child(ui::wrapped(std::move(note), 16, ui::MUTED, std::min(300.0f, room_)));

  // Three columns where they fit; on a narrow panel each action's name
  // stands above its two buttons, which share the width.
  bool narrow = room_ < 2 * BINDING_BUTTON + 2 * 14 + BINDING_NAME;
  // Creates a button without text and registers it in bindings_, from where refresh_bindings()
  // captions it. The action name is copied, so the handler does not depend on the view passed in.
  auto add_button = [this](Control* parent, BindingKind kind, std::string_view action, float width, float font) {
    std::string act(action);
    auto* b = parent->add_child(ui::button({}, [this, kind, act] { start_capture(kind, act); }, font, {width, 46}));
    b->set_name(std::string(setting_name(binding_store(kind))) + ":" + act);
    b->focus_mode = FocusMode::All;
    bindings_.push_back(BindingButton{kind, act, b});
    return b;
  };
  // The narrow layout starts below 558 units of room. Its buttons have no fixed width and expand
  // to share the row.
  if (narrow) {
    auto* list = col->add<VBoxContainer>("Bindings");
    list->set_separation(8);
    auto* heads = list->add<HBoxContainer>("Heads");
    heads->set_separation(14);
    for (const char* head : {"Keyboard", "Controller"})
      heads->add_child(ui::label(head, 18, ui::MUTED))->set_h_size_flags(SIZE_EXPAND_FILL);
    for (const ActionInfo& a : ACTIONS) {
      list->add_child(ui::label(std::string(a.shown), 20));
      auto* pair = list->add<HBoxContainer>(std::string(a.action));
      pair->set_separation(14);
      for (BindingKind kind : {BindingKind::Key, BindingKind::Pad})
        add_button(pair, kind, a.action, 0, BINDING_FONT_NARROW)->set_h_size_flags(SIZE_EXPAND_FILL);
    }
  } else {
    // With three columns, each action must add exactly three children, in the order of the
    // headings: name, keyboard, controller. One more or less would shift all the rows after it.
    auto* grid = col->add<GridContainer>(3, "Bindings");
    grid->add_constant_override("h_separation", 14);
    grid->add_constant_override("v_separation", 8);
    for (const char* head : {"Action", "Keyboard", "Controller"}) grid->add_child(ui::label(head, 18, ui::MUTED));
    for (const ActionInfo& a : ACTIONS) {
      auto* name = grid->add_child(ui::label(std::string(a.shown), 20));
      name->set_h_size_flags(SIZE_EXPAND_FILL);
      name->set_v_size_flags(SIZE_SHRINK_CENTER);
      for (BindingKind kind : {BindingKind::Key, BindingKind::Pad})
        add_button(grid, kind, a.action, BINDING_BUTTON, 19);
    }
  }
  refresh_bindings();
}

// Updates all buttons and not just the one rebound, since taking a key already in use swaps it and
// so changes a second action as well.
void OptionsScreen::refresh_bindings() {
  for (const BindingButton& b : bindings_) {
    Button* btn = b.button.get();
    if (!btn) continue;
    btn->set_text(b.kind == BindingKind::Key ? settings_.key_name(b.action) : settings_.pad_name(b.action));
  }
}

// The settings are reset before the tab is rebuilt, so that the new rows pick up the defaults.
void OptionsScreen::restore_defaults(std::string_view id) {
  settings_.reset_keys(tab_keys(id));
  build_tab(id);
  flash(tab_caption(tab_list_, id) + " settings restored to defaults.");
}

void OptionsScreen::flash(std::string text) { flash(std::move(text), ui::GOOD); }

// Shows a message at full opacity and restarts its timer, cutting short any earlier message's
// fade. Without a status label it does nothing.
void OptionsScreen::flash(std::string text, Color color) {
  if (!status_) return;
  status_->set_text(std::move(text));
  status_->add_color_override("font_color", color);
  status_->set_opacity(1.0f);
  status_age_ = 0;
}

// --- capture -------------------------------------------------------------------

void OptionsScreen::start_capture(BindingKind kind, std::string_view action) {
  // If another capture was still waiting, this puts the real binding name back on its button
  // before the new one asks for input.
  refresh_bindings();
  capturing_ = true;
  capture_kind_ = kind;
  capture_action_ = std::string(action);
  capture_left_ = CAPTURE_TIMEOUT;
  if (Button* b = binding_button(kind, action))
    b->set_text(kind == BindingKind::Key ? "Press a Key..." : "Press a Button...");
}

// Returns true when the event was consumed. Key releases are let through, so letting go of the key
// that started a capture does not end it.
bool OptionsScreen::capture_input(const InputEvent& event) {
  if (!capturing()) return false;
  if (event.type == InputType::Key) {
    if (!event.is_press()) return false;
    event.set_handled();
    // Tested before the kind of capture, so the cancel key also ends a controller capture. It also
    // means that a key bound to cancel cannot be assigned to an action here.
    if (settings_.actions().is_action(event, cancel_)) {
      end_capture("Binding cancelled.", ui::MUTED);
      return true;
    }
    // A key during a controller capture is swallowed; the capture goes on.
    if (capture_kind_ != BindingKind::Key) return true;
    std::string action = capture_action_;
    // The rebind comes first so that the name read for the message is the new one.
    settings_.rebind(settings::KEYS, action, event.key);
    end_capture(std::string(action_shown_name(action)) + " bound to " + settings_.key_name(action) + ".", ui::GOOD);
    return true;
  }
  // During a keyboard capture a pad button is not taken and the capture continues.
  if (event.type == InputType::PadButton && event.is_press() && capture_kind_ == BindingKind::Pad) {
    event.set_handled();
    std::string action = capture_action_;
    settings_.rebind(settings::PADS, action, event.button);
    end_capture(std::string(action_shown_name(action)) + " bound to " + settings_.pad_name(action) + ".", ui::GOOD);
    return true;
  }
  return false;
}

// The shared ending for a new binding, a cancel and a timeout. It restores the button captions,
// reports the outcome and returns focus to the button that was being bound.
void OptionsScreen::end_capture(std::string message, Color color) {
  BindingKind kind = capture_kind_;
  // Saved before the state is cleared, because the button is looked up again at the end.
  std::string action = std::move(capture_action_);
  capturing_ = false;
  capture_action_.clear();
  capture_left_ = 0;
  refresh_bindings();
  flash(std::move(message), color);
  play_ui_sound(*this, "ui_click");
  if (Button* b = binding_button(kind, action)) b->grab_focus();
}

void OptionsScreen::update(float delta) {
  Control::update(delta);
  if (capturing()) {
    capture_left_ -= delta;
    // end_capture() also clears the capturing state, so the timeout is reported once.
    if (capture_left_ <= 0) end_capture("Binding timed out.", ui::MUTED);
  }
  // A status age below zero means that no message is showing and there is nothing to fade.
  if (status_ && status_age_ >= 0) {
    status_age_ += delta;
    if (status_age_ >= STATUS_HOLD + STATUS_FADE) {
      status_->set_opacity(0.0f);
      status_age_ = -1;
    } else if (status_age_ > STATUS_HOLD) {
      // Fades in a straight line: halfway through STATUS_FADE the opacity is 0.5. The branch above
      // then sets it to exactly 0 and stops the timer.
      status_->set_opacity(1.0f - (status_age_ - STATUS_HOLD) / STATUS_FADE);
    }
  }
}

// --- unhandled keys --------------------------------------------------------------

void OptionsScreen::move_tab(int step) {
  if (!tabs_) return;
  int n = tabs_->tab_count();
  if (n <= 0) return;
  // In C++ the remainder of a negative number is negative, so n is added before the second modulo.
  // With seven tabs, stepping back from 0 gives -1, then 6; stepping forward from 6 gives 0.
  tabs_->set_current_tab(((tabs_->current_tab() + step) % n + n) % n);
  tabs_->grab_focus();
  play_ui_sound(*this, "ui_click");
}

void OptionsScreen::input(const InputEvent& event) {
  // Every control of the screen is a descendant and has seen the event by
  // now; what is left is the screen's, before the host below sees it.
  Control::input(event);
  // Only fresh key or button presses go on from here. Once closing has begun nothing more is
  // accepted, although the node still exists until it is freed.
  if (event.handled || event.is_pointer() || !event.is_press() || closing_) return;
  // While a capture is waiting, a press it did not take must not switch tabs or close the screen.
  if (capturing()) return;
  bool prev = settings_.is_action_pressed_event(event, GameAction::TabPrev);
  if (prev || settings_.is_action_pressed_event(event, GameAction::TabNext)) {
    // A Data-tab question belongs to the page being left: it is dropped
    // unanswered (nothing runs), so the new tab and its bar take the keys.
    for (const auto& c : children())
      if (auto* d = dynamic_cast<ConfirmDialog*>(c.get()); d && !d->closed()) d->close();
    move_tab(prev ? -1 : 1);
    event.set_handled();
    return;
  }
  // An open confirmation answers the other keys itself (cancel closes only it).
  if (confirming()) return;
  if (is_action(event, UiAction::Cancel)) {
    event.set_handled();
    play_ui_sound(*this, "ui_click");
    close();
  }
}

// Can be called repeatedly; the flag lets the first call through and also disarms the deferred
// calls still queued. A running capture is dropped without a message.
void OptionsScreen::close() {
  if (closing_) return;
  closing_ = true;
  capturing_ = false;
  capture_action_.clear();
  // Focus is released before the signal goes out, so that a listener can focus a control of its
  // own without having it taken away again.
  if (Control* f = focus_owner(); f && is_ancestor_of(f)) f->release_focus();
  // Emitted before the screen is queued for deletion, so the listeners run while it still exists.
  closed.emit();
  queue_free();
}

// Returns the screen unbuilt and owned by the caller; its controls appear once it is added to the
// tree. An empty callback is not connected.
std::unique_ptr<Control> make_options_screen(GameContext& context, std::function<void()> on_closed) {
  auto screen = std::make_unique<OptionsScreen>(context, OptionsHost::Title);
  if (on_closed) screen->closed.connect(*screen, std::move(on_closed));
  return screen;
}

}  // namespace umbra
