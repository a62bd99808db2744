// The options screen: rows per build, row kinds writing their settings,
// Restore Defaults, the tab memory and tab keys, and the binding capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_context.h"
#include "game/input/bindings.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/options_screen.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "fake_host.h"
#include "platform/keys.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"

using namespace umbra;

namespace {

// Searches depth first and returns the first live node of type T below the root, never the root
// itself. An empty name matches any node of that type. A null root gives null, so calls can be
// nested and a missing row simply comes out as null at the end.
template <class T = Node>
T* find(const Node* root, std::string_view name = {}) {
  if (!root) return nullptr;
  for (const auto& c : root->children()) {
    // Skips the whole subtree of a node that is about to be freed. After a tab is rebuilt, this
    // makes the search return the new controls and not the old ones.
    if (c->is_queued_for_deletion()) continue;
    if (auto* t = dynamic_cast<T*>(c.get()); t && (name.empty() || c->name() == name)) return t;
    if (T* deeper = find<T>(c.get(), name)) return deeper;
  }
  return nullptr;
}

// Gathers label texts from all live descendants in tree order. The root must not be null, which
// has_text checks first, and the root's own text is not included.
void collect_texts(const Node* root, std::vector<std::string>& out) {
  for (const auto& c : root->children()) {
    if (c->is_queued_for_deletion()) continue;
    if (auto* l = dynamic_cast<const Label*>(c.get())) out.push_back(l->text());
    collect_texts(c.get(), out);
  }
}
// Compares whole label texts, not parts of them, so a caption inside a longer sentence does not
// count as found.
bool has_text(const Node* root, std::string_view text) {
  std::vector<std::string> all;
  if (root) collect_texts(root, all);
  for (const std::string& t : all)
    if (t == text) return true;
  return false;
}

InputEvent key_event(int32_t k, bool pressed = true) {
  InputEvent e;
  e.type = InputType::Key;
  e.pressed = pressed;
  // Both key fields get the same code, so it makes no difference which one the receiver reads.
  e.key = e.logical_key = k;
  return e;
}

InputEvent pad_event(int32_t button, bool pressed = true) {
  InputEvent e;
  e.type = InputType::PadButton;
  e.pressed = pressed;
  e.button = button;
  return e;
}

// A small game around one options screen: a scene tree, settings on a fake host, a profile and the
// memory that outlives each screen. Opening, closing and reopening on the same rig therefore acts
// like one game session, while two rigs act like two separate games.
struct Options {
  SceneTree tree;
  // Declared before settings because members are built in this order and settings is given the
  // host's address.
  umbra::testing::FakeHost host;
  Settings settings;
  Profile profile{ProfileDesc{}};
  ScreenMemory memory;  // what the game remembers between screens
  GameContext ctx;
  ScaledLayer* layer = nullptr;
  // The screen opened last, owned by the tree. Once it has been closed and a frame has run, the
  // node is freed and this pointer must not be used until the next open().
  OptionsScreen* screen = nullptr;
  std::vector<std::string> sounds;
  int closed = 0;

  // Delegates with start tab 0. Pass open_now as false when settings or the context must change
  // before the screen is built, and call open() afterwards.
  explicit Options(PlatformFlags flags = {}, OptionsHost opener = OptionsHost::Title, bool open_now = true)
      : Options(0, flags, opener, open_now) {}
  // The game last left an options screen on `start_tab`.
  explicit Options(int start_tab, PlatformFlags flags = {}, OptionsHost opener = OptionsHost::Title,
                   bool open_now = true)
      : settings(SettingsDesc{.flags = flags, .host = &host, .carry_over = false}) {
    // Must be set before open(), because the screen picks its first tab from this memory.
    memory.options_tab = start_tab;
    tree.set_view_size({1280, 720});
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.screens = &memory;
    // Records sound ids in place of playing them, and is installed before the screen opens so that
    // nothing is missed. The callback holds this rig's address, so the rig has to stay where it
    // was created.
    set_ui_sound_player(tree, [this](std::string_view id) { sounds.emplace_back(id); });
    layer = tree.root()->add<ScaledLayer>(&settings, 2);
    if (open_now) open(opener);
  }

  void open(OptionsHost opener) {
    screen = layer->root()->add<OptionsScreen>(ctx, opener);
    // Counts across all screens opened on this rig and is never reset, so tests that reopen see a
    // running total.
    screen->closed.connect([this] { ++closed; });
    // One frame is needed before the screen is ready for input: the tab bar takes focus at the end
    // of it.
    frame();
  }
  void frame(float dt = 1.0f / 60.0f) { tree.process(dt); }
  void run(float seconds) {
    // Turns seconds into whole frames of 1/60 s. Adding 0.5 rounds to the nearest count, so a
    // product that lands just under a whole number does not lose a frame: 5.9 s gives 354 frames.
    for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) frame();
  }
  void press(const InputEvent& e) { umbra::testing::tap(tree, e); }
  void key(int32_t k) { press(key_event(k)); }
  void pad(int32_t b) { press(pad_event(b)); }
  // A row of a tab by its caption.
  Control* row(std::string_view tab, std::string_view caption) const {
    return find<Control>(screen->rows(tab), caption);
  }
  std::string status() const { return screen->status_label()->text(); }
  int clicks() const {
    int n = 0;
    // The comparison adds 1 for a click and 0 for any other sound.
    for (const std::string& s : sounds) n += s == "ui_click";
    return n;
  }
  // Null when no question is open. A dialog that is already closing is skipped by find, so it
  // counts as gone before the tree frees it.
  ConfirmDialog* dialog() const { return find<ConfirmDialog>(screen); }
  Button* data_button(std::string_view caption) const {
    return find<Button>(find<Control>(screen->rows("data"), caption));
  }
  Button* restore(std::string_view tab) const { return find<Button>(screen->page(tab), "Restore"); }
};

}  // namespace

// --- rows per build ------------------------------------------------------------------

TEST(OptionsScreen, RowsFollowTheBuild) {
  // Each line holds the flags of one build and whether each row must exist there. A row that
  // depends on the build needs its own column here, while rows common to all builds are checked at
  // the end of the loop.
  const struct {
    const char* name;
    PlatformFlags flags;
    bool orientation, window_shape, window_mode, vsync, aiming, bindings, tabs_prompt;
  } cases[] = {
      {"desktop", {}, false, true, true, true, true, true, true},
      {"web", {.is_web = true}, false, false, false, false, true, true, true},
      {"mobile", {.is_mobile = true}, true, false, false, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Options o(c.flags);
    EXPECT_EQ(o.row("display", "Screen Orientation") != nullptr, c.orientation);
    EXPECT_EQ(o.row("display", "Window Shape") != nullptr, c.window_shape);
    EXPECT_EQ(o.row("display", "Window Mode") != nullptr, c.window_mode);
    EXPECT_EQ(o.row("display", "VSync") != nullptr, c.vsync);
    EXPECT_EQ(o.row("controls", "Aiming") != nullptr, c.aiming);
    EXPECT_EQ(has_text(o.screen->rows("controls"), "Key Bindings"), c.bindings);
    EXPECT_EQ(o.screen->binding_button(BindingKind::Key, "recall") != nullptr, c.bindings);
    EXPECT_EQ(find<Label>(o.screen, "TabsPrompt") != nullptr, c.tabs_prompt);
    // Every build keeps the rows that do not depend on it.
    EXPECT_NE(o.row("display", "Frame Rate Limit"), nullptr);
    EXPECT_NE(o.row("controls", "Touch Joystick Size"), nullptr);
  }
}

TEST(OptionsScreen, FrameTabsAndRestoreButtons) {
  Options o;
  TabContainer* tabs = o.screen->tabs();
  ASSERT_EQ(tabs->tab_count(), 6) << "no Debug tab outside developer builds";
  const char* titles[] = {"Audio", "Display", "Controls", "Gameplay", "Accessibility", "Data"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->tab_title(i), titles[i]);
  EXPECT_TRUE(has_text(o.screen, "Options"));
  EXPECT_EQ(o.screen->back_button()->text(), "Back");
  ASSERT_NE(o.restore("gameplay"), nullptr);
  EXPECT_EQ(o.restore("gameplay")->text(), "Restore Gameplay Defaults");
  EXPECT_EQ(o.restore("data"), nullptr) << "the Data tab has no Restore Defaults";
  EXPECT_TRUE(tabs->has_focus()) << "the tab bar takes focus at the end of the first frame";

  Options dev(PlatformFlags{.is_developer = true});
  ASSERT_EQ(dev.screen->tabs()->tab_count(), 7);
  EXPECT_EQ(dev.screen->tabs()->tab_title(6), "Debug");
  EXPECT_NE(dev.restore("debug"), nullptr);
}

// --- row kinds -------------------------------------------------------------------------

TEST(OptionsScreen, ScreenShakeSliderReadsOffAtZero) {
  Options o;
  Control* r = o.row("display", "Screen Shake");
  ASSERT_NE(r, nullptr);
  auto* slider = find<HSlider>(r);
  ASSERT_NE(slider, nullptr);
  // Goes through the box named "Slider" so that a label elsewhere in the row, outside that box,
  // cannot be taken for the value.
  auto* value = find<Label>(find<HBoxContainer>(r, "Slider"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "70%") << "the default shows as a percentage";
  EXPECT_FLOAT_EQ(slider->value(), 70);
  slider->set_value(0);
  EXPECT_EQ(value->text(), "Off");
  EXPECT_EQ(o.settings.value(settings::SCREEN_SHAKE).as_int(-1), 0);
  slider->set_value(44);  // snapped to the step of 10
  EXPECT_EQ(value->text(), "40%");
  EXPECT_EQ(o.settings.value(settings::SCREEN_SHAKE).as_int(-1), 40);

  auto* master = find<HSlider>(o.row("audio", "Master Volume"));
  ASSERT_NE(master, nullptr);
  // A second slider at zero shows that "Off" belongs to Screen Shake and is not how sliders in
  // general print 0.
  master->set_value(0);
  EXPECT_EQ(find<Label>(find<HBoxContainer>(o.row("audio", "Master Volume"), "Slider"))->text(), "0%")
      << "only Screen Shake says Off";
  EXPECT_EQ(o.settings.value(settings::MASTER_VOLUME).as_int(-1), 0);
}

TEST(OptionsScreen, SwitchStoresItsStateAndClicks) {
  Options o;
  auto* sw = find<Switch>(o.row("audio", "Mute All Sound"));
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->text(), "Off");
  // Clicks are compared with the count before the press, so sounds made while opening do not
  // matter.
  int before = o.clicks();
  sw->press();
  EXPECT_TRUE(o.settings.value(settings::MUTE).as_bool());
  EXPECT_EQ(sw->text(), "On");
  EXPECT_EQ(o.clicks(), before + 1);
  sw->press();
  EXPECT_FALSE(o.settings.value(settings::MUTE).as_bool());
  EXPECT_EQ(sw->text(), "Off");
}

TEST(OptionsScreen, ChoicesShowTheSettingAndStoreTheListedValue) {
  // Opens late, so both settings are in place when the rows are built and the lists have to show
  // stored values that are not picked by hand.
  Options o(1, PlatformFlags{}, OptionsHost::Title, false);
  o.settings.set_value(settings::MAX_FPS, 144);
  o.settings.set_value(settings::WINDOW_MODE, "borderless");
  o.open(OptionsHost::Title);

  auto* fps = find<OptionButton>(o.row("display", "Frame Rate Limit"));
  ASSERT_NE(fps, nullptr);
  ASSERT_EQ(fps->item_count(), 6);
  EXPECT_EQ(fps->item_text(fps->selected()), "144");
  EXPECT_EQ(fps->item_text(5), "Unlimited");
  auto* mode = find<OptionButton>(o.row("display", "Window Mode"));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->item_text(mode->selected()), "Borderless Fullscreen");

  // Through the list, the way a pad player picks: open, down, accept.
  fps->grab_focus();
  fps->open_list();
  ASSERT_TRUE(fps->is_open());
  int before = o.clicks();
  // The list starts on 144, the entry at index 3, so two steps down reach index 5, "Unlimited".
  // That entry is stored as the number 0.
  o.key(KEY_DOWN);  // the list opens on the current entry
  o.key(KEY_DOWN);
  o.key(KEY_ENTER);
  o.frame();
  EXPECT_FALSE(fps->is_open());
  EXPECT_EQ(fps->item_text(fps->selected()), "Unlimited");
  EXPECT_EQ(o.settings.value(settings::MAX_FPS).kind(), ValueKind::Int) << "numeric settings stay numbers";
  EXPECT_EQ(o.settings.value(settings::MAX_FPS).as_int(-1), 0);
  EXPECT_GT(o.clicks(), before);

  auto* language = find<OptionButton>(o.row("display", "Language"));
  ASSERT_NE(language, nullptr);
  EXPECT_TRUE(language->disabled()) << "one language is nothing to choose from";
  EXPECT_EQ(language->item_text(language->selected()), "English");
}

// --- restore defaults -----------------------------------------------------------------

TEST(OptionsScreen, RestoreControlsDefaultsAlsoRestoresBindings) {
  Options o(2);
  o.settings.rebind(settings::KEYS, "recall", KEY_R);
  o.settings.rebind(settings::PADS, "forget", PAD_Y);
  o.settings.set_value(settings::HAPTICS, false);
  o.settings.set_value(settings::MUTE, true);  // another tab's setting stays
  // The bindings were changed in the settings behind the screen's back, so the captions have to be
  // refreshed before they can show R.
  o.screen->refresh_bindings();
  ASSERT_EQ(o.screen->binding_button(BindingKind::Key, "recall")->text(), "R");

  Button* restore = o.restore("controls");
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(restore->text(), "Restore Controls Defaults");
  // Pressing Restore puts back both binding tables along with the tab's ordinary settings, then
  // rebuilds the tab. The old button goes with it, so it is looked up again after the frame.
  restore->press();
  o.frame();
  EXPECT_EQ(o.settings.value(settings::KEYS), o.settings.default_of(settings::KEYS));
  EXPECT_EQ(o.settings.value(settings::PADS), o.settings.default_of(settings::PADS));
  EXPECT_TRUE(o.settings.value(settings::HAPTICS).as_bool());
  EXPECT_TRUE(o.settings.value(settings::MUTE).as_bool());
  EXPECT_EQ(o.status(), "Controls settings restored to defaults.");
  // The tab was built again: fresh controls show the defaults.
  ASSERT_NE(o.screen->binding_button(BindingKind::Key, "recall"), nullptr);
  EXPECT_EQ(o.screen->binding_button(BindingKind::Key, "recall")->text(), "Q");
  EXPECT_EQ(o.screen->binding_button(BindingKind::Pad, "forget")->text(), "RB");
  auto* haptics = find<Switch>(o.row("controls", "Vibration and Rumble"));
  ASSERT_NE(haptics, nullptr);
  EXPECT_TRUE(haptics->is_pressed());
  EXPECT_EQ(haptics->text(), "On");
  EXPECT_EQ(find<Button>(o.screen->page("controls"), "Restore"), o.restore("controls"));
  EXPECT_NE(o.restore("controls"), restore) << "the old button went with the old rows";
}

// --- tabs ---------------------------------------------------------------------------------

TEST(OptionsScreen, TabKeysWrapAroundAndClick) {
  // Starts on Data, the last of six tabs in this build, so a single step forward is enough to test
  // the wrap.
  Options o(5);
  ASSERT_EQ(o.screen->tabs()->current_tab(), 5);
  int before = o.clicks();
  o.key(KEY_PAGEDOWN);
  EXPECT_EQ(o.screen->tabs()->current_tab(), 0) << "next from the last tab is the first";
  EXPECT_EQ(o.clicks(), before + 1);
  EXPECT_TRUE(o.screen->tabs()->has_focus());
  o.key(KEY_PAGEUP);
  EXPECT_EQ(o.screen->tabs()->current_tab(), 5);
  o.pad(PAD_RIGHT_SHOULDER);
  EXPECT_EQ(o.screen->tabs()->current_tab(), 0);
  // The screen is still open here, so the memory is updated on each tab change and not just on
  // closing.
  EXPECT_EQ(o.memory.options_tab, 0) << "the game remembers the tab it was left on";
}

TEST(OptionsScreen, ReopensOnTheTabItWasLeftOnFromEitherHost) {
  Options o(PlatformFlags{.is_developer = true}, OptionsHost::Title);
  // Developer builds have seven tabs, so one step back from tab 0 lands on 6.
  o.key(KEY_PAGEUP);  // wraps onto Debug
  ASSERT_EQ(o.screen->tabs()->current_tab(), 6);
  o.key(KEY_ESCAPE);
  EXPECT_EQ(o.closed, 1);
  // This frame frees the closed screen before the next one is added to the same layer.
  o.frame();

  o.open(OptionsHost::Pause);
  // Debug is the one tab that is not reopened: index 6 was left, and the last ordinary tab, 5,
  // comes up.
  EXPECT_EQ(o.screen->tabs()->current_tab(), 5) << "left on Debug, opens on Data";
  o.screen->tabs()->set_current_tab(2);
  o.screen->close();
  o.frame();

  o.open(OptionsHost::Title);
  EXPECT_EQ(o.screen->tabs()->current_tab(), 2) << "left on Controls, opens on Controls from the other host";
}

TEST(OptionsScreen, EachGameRemembersItsOwnTab) {
  // Both rigs are alive at once. If the remembered tab were shared between games, the second would
  // open on 4, or its closing would overwrite the first one's choice.
  Options first(2);
  EXPECT_EQ(first.screen->tabs()->current_tab(), 2);
  first.screen->tabs()->set_current_tab(4);
  Options second;
  EXPECT_EQ(second.screen->tabs()->current_tab(), 0) << "a new game opens on the first tab";
  second.screen->close();
  second.frame();
  first.screen->close();
  first.frame();
  first.open(OptionsHost::Title);
  EXPECT_EQ(first.screen->tabs()->current_tab(), 4);

  // Without a game's memory every screen opens on the first tab.
  Options loose(3, PlatformFlags{}, OptionsHost::Title, false);
  // Has to happen before open(), since the screen is handed the context there. The rig's own
  // memory still holds 3, so the check at the end would notice a stray write.
  loose.ctx.screens = nullptr;
  loose.open(OptionsHost::Title);
  EXPECT_EQ(loose.screen->tabs()->current_tab(), 0);
  loose.screen->tabs()->set_current_tab(1);
  EXPECT_EQ(loose.memory.options_tab, 3) << "nothing reached a memory the screen was not given";
}

TEST(OptionsScreen, CancelClosesOnceAndBackCloses) {
  Options o;
  int before = o.clicks();
  o.key(KEY_ESCAPE);
  EXPECT_EQ(o.closed, 1);
  EXPECT_EQ(o.clicks(), before + 1);
  EXPECT_TRUE(o.screen->is_queued_for_deletion());
  // Closing only queues the node, so the pointer is still good until the next frame. The second
  // close() must do nothing, or the host would be told twice.
  o.screen->close();
  EXPECT_EQ(o.closed, 1);
  o.frame();
  EXPECT_EQ(find<OptionsScreen>(o.layer->root()), nullptr);

  Options b;
  b.screen->back_button()->press();
  EXPECT_EQ(b.closed, 1);
}

// --- capture ------------------------------------------------------------------------------

TEST(OptionsScreen, CaptureTimesOutUnchangedAndTheStatusFades) {
  Options o(2);
  Button* recall = o.screen->binding_button(BindingKind::Key, "recall");
  ASSERT_NE(recall, nullptr);
  EXPECT_EQ(recall->text(), "Q");
  recall->press();
  ASSERT_TRUE(o.screen->capturing());
  EXPECT_EQ(recall->text(), "Press a Key...");
  // No frame has run since the press, so the full time is still left.
  EXPECT_FLOAT_EQ(o.screen->capture_left(), CAPTURE_TIMEOUT);
  // The two runs put the timeout between 5.9 s and 6.1 s: listening must still be on after the
  // first and over after the second.
  o.run(5.9f);
  EXPECT_TRUE(o.screen->capturing()) << "still listening just before the timeout";
  o.run(0.2f);
  EXPECT_FALSE(o.screen->capturing());
  EXPECT_EQ(o.status(), "Binding timed out.");
  EXPECT_EQ(o.settings.value(settings::KEYS).as_record().get("recall"), KEY_Q);
  EXPECT_EQ(recall->text(), "Q");
  EXPECT_TRUE(recall->has_focus());

  Label* status = o.screen->status_label();
  EXPECT_FLOAT_EQ(status->opacity(), 1.0f);
  // The flash began at most 0.2 s ago.
  o.run(2.2f);
  EXPECT_FLOAT_EQ(status->opacity(), 1.0f) << "held for 2.5 s";
  o.run(0.5f);
  EXPECT_GT(status->opacity(), 0.0f);
  EXPECT_LT(status->opacity(), 1.0f);
  o.run(0.5f);
  EXPECT_FLOAT_EQ(status->opacity(), 0.0f);
}

TEST(OptionsScreen, CancelDuringCaptureKeepsTheScreenOpen) {
  Options o(2);
  o.screen->binding_button(BindingKind::Key, "pause")->press();
  // Escape has two meanings here. During a capture it ends the capture and goes no further, so the
  // same key has to be pressed again to close the screen.
  o.key(KEY_ESCAPE);
  EXPECT_FALSE(o.screen->capturing());
  EXPECT_EQ(o.status(), "Binding cancelled.");
  EXPECT_EQ(o.closed, 0);
  EXPECT_FALSE(o.screen->is_queued_for_deletion());
  EXPECT_EQ(o.settings.value(settings::KEYS).as_record().get("pause"), KEY_P);
  o.key(KEY_ESCAPE);
  EXPECT_EQ(o.closed, 1) << "once the capture is over, cancel leaves the screen";
}

TEST(OptionsScreen, BindingATakenKeySwapsTheTwo) {
  Options o(2);
  o.screen->binding_button(BindingKind::Key, "recall")->press();
  // E belongs to Forget by default, so taking it for Recall would leave Forget without a key.
  // Instead the two trade places, and each action keeps exactly one key.
  o.key(KEY_E);
  EXPECT_FALSE(o.screen->capturing());
  const IntDict& keys = o.settings.value(settings::KEYS).as_record();
  EXPECT_EQ(keys.get("recall"), KEY_E);
  EXPECT_EQ(keys.get("forget"), KEY_Q) << "Forget takes Recall's old key";
  EXPECT_EQ(o.status(), "Recall (pink) bound to E.");
  EXPECT_EQ(o.screen->binding_button(BindingKind::Key, "recall")->text(), "E");
  EXPECT_EQ(o.screen->binding_button(BindingKind::Key, "forget")->text(), "Q");
  // Asks the settings about a real key event, because a changed table and caption alone would not
  // show that the game reacts to the new key.
  EXPECT_TRUE(o.settings.is_action_pressed_event(key_event(KEY_E), GameAction::Recall)) << "the action map follows";
}

TEST(OptionsScreen, ControllerCaptureSwallowsKeysAndTakesButtons) {
  Options o(2);
  Button* forget = o.screen->binding_button(BindingKind::Pad, "forget");
  forget->press();
  EXPECT_EQ(forget->text(), "Press a Button...");
  // A controller capture ignores keyboard keys other than cancel: Z neither binds nor ends it.
  o.key(KEY_Z);
  EXPECT_TRUE(o.screen->capturing()) << "a key is swallowed and the capture goes on";
  EXPECT_EQ(o.screen->tabs()->current_tab(), 2);
  // The left shoulder is Recall's default button, so this also checks the swap on the controller
  // side: Forget gets LB and Recall gets RB.
  o.pad(PAD_LEFT_SHOULDER);
  EXPECT_FALSE(o.screen->capturing());
  EXPECT_EQ(o.screen->tabs()->current_tab(), 2) << "the button was the capture's, not the tab key's";
  const IntDict& pads = o.settings.value(settings::PADS).as_record();
  EXPECT_EQ(pads.get("forget"), int(PAD_LEFT_SHOULDER));
  EXPECT_EQ(pads.get("recall"), int(PAD_RIGHT_SHOULDER));
  EXPECT_EQ(o.status(), "Forget (indigo) bound to LB.");
  EXPECT_TRUE(forget->has_focus());

  // A pad button during a keyboard capture reaches the screen as usual.
  o.screen->binding_button(BindingKind::Key, "move_up")->press();
  // The button is not the kind this capture waits for, so it neither binds nor ends it. The tab
  // must also stay put, or the player would lose sight of the binding being changed.
  o.pad(PAD_RIGHT_SHOULDER);
  EXPECT_TRUE(o.screen->capturing());
  EXPECT_EQ(o.screen->tabs()->current_tab(), 2) << "while capturing, tab keys do nothing";
  EXPECT_EQ(o.settings.value(settings::PADS).as_record().get("recall"), int(PAD_RIGHT_SHOULDER));
}

TEST(OptionsScreen, AStartedCaptureReplacesTheEarlierOne) {
  Options o(2);
  o.screen->binding_button(BindingKind::Key, "recall")->press();
  // Uses up part of the first capture's time. The full timeout at the end then proves that the
  // second capture restarted the clock and did not inherit the 3 s already spent.
  o.run(3.0f);
  o.screen->binding_button(BindingKind::Pad, "pause")->press();
  EXPECT_EQ(o.screen->binding_button(BindingKind::Key, "recall")->text(), "Q") << "the earlier prompt is undone";
  EXPECT_EQ(o.screen->capture_kind(), BindingKind::Pad);
  EXPECT_EQ(o.screen->capture_action(), "pause");
  EXPECT_FLOAT_EQ(o.screen->capture_left(), CAPTURE_TIMEOUT);
}

TEST(OptionsScreen, BindingNoteNamesCancelAndPause) {
  Options o(2);
  // The sentence names Esc as both cancel and pause. It is matched as one whole label, so a
  // changed word or a split into two labels fails here.
  EXPECT_TRUE(has_text(o.screen->rows("controls"),
                       "Click a binding, then press the new key or controller button (Esc cancels). Arrow keys always "
                       "move and Esc always pauses. Picking a key that's already used swaps the two."));
  EXPECT_TRUE(has_text(o.screen->rows("controls"), "Recall (pink)"));
}

TEST(OptionsScreen, InterfaceSizeRescalesTheOpenScreen) {
  Options o(4);
  auto* size = find<OptionButton>(o.row("accessibility", "Interface Size"));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->item_text(size->selected()), "100%");
  size->grab_focus();
  size->open_list();
  // From 100%, three steps down the list select 150%.
  o.key(KEY_DOWN);
  o.key(KEY_DOWN);
  o.key(KEY_DOWN);
  o.key(KEY_ENTER);  // 150%
  o.frame();
  EXPECT_EQ(o.settings.value(settings::UI_SCALE).as_int(), 150);
  // The value is stored by now; one more frame passes before the size is read. The 1280 wide view
  // at 150% leaves the screen about 853 units wide, since a larger scale gives it less room to lay
  // out in.
  o.frame();
  EXPECT_NEAR(o.screen->size().x, 1280.0f / 1.5f, 1.0f) << "the layer scaled the screen at once";
}

// --- data -----------------------------------------------------------------------------------

TEST(OptionsScreen, EraseAllAsksThreeTimesAndCancelAtTheLastKeepsEverything) {
  Options o(5);
  // Gives the profile something to lose. Without it the data would equal a fresh profile and
  // neither the cancel nor the erase would prove anything, which is what the assertion below
  // guards.
  o.profile.unlock_weapon("ichor_spit");
  o.profile.save();
  const Json before = o.profile.data;
  ASSERT_NE(before, o.profile.fresh_profile());

  Button* erase = o.data_button("Erase All Progress");
  ASSERT_NE(erase, nullptr);
  erase->press();
  // The dialog is looked up after a frame has passed, and it lives under the screen, where
  // dialog() searches for it.
  o.frame();
  ConfirmDialog* d = o.dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->yes_button()->text(), "Erase everything");
  EXPECT_EQ(d->step_label()->text(), "Confirmation 1 of 3");
  d->yes_button()->press();
  EXPECT_EQ(d->step_label()->text(), "Confirmation 2 of 3");
  d->yes_button()->press();
  EXPECT_EQ(d->step_label()->text(), "Confirmation 3 of 3");
  EXPECT_EQ(d->message_label()->text(), "Last chance: this can't be undone. Erase everything?");
  // Cancelling at the last step must drop the two earlier yes answers as well: nothing is erased
  // until the third one.
  o.key(KEY_ESCAPE);
  o.frame();
  EXPECT_EQ(o.dialog(), nullptr);
  EXPECT_EQ(o.closed, 0) << "cancel closed only the confirmation";
  EXPECT_EQ(o.profile.data, before);
  EXPECT_TRUE(erase->has_focus()) << "focus went back to the button";

  erase->press();
  o.frame();
  // The earlier dialog is gone, so the count starts again at one and all three answers are needed.
  // One dialog takes them in turn, with no frame between them.
  for (int i = 0; i < 3; ++i) o.dialog()->yes_button()->press();
  o.frame();
  EXPECT_EQ(o.profile.data, o.profile.fresh_profile());
  EXPECT_EQ(o.status(), "All progress erased.");
  EXPECT_TRUE(o.screen->status_label()->get_color("font_color") == ui::ACCENT);
}

TEST(OptionsScreen, ResetAllSettingsRebuildsTheOtherTabs) {
  Options o(5);
  o.settings.set_value(settings::MUTE, true);
  o.settings.rebind(settings::KEYS, "recall", KEY_R);
  // The settings were changed after the screen opened, so these tabs are rebuilt to show the
  // changed values. The reset later has to replace controls that really were out of date.
  o.screen->build_tab("audio");
  o.screen->build_tab("controls");
  ASSERT_TRUE(find<Switch>(o.row("audio", "Mute All Sound"))->is_pressed());

  o.data_button("Reset All Settings")->press();
  o.frame();
  ASSERT_NE(o.dialog(), nullptr);
  EXPECT_FALSE(o.dialog()->step_label()->visible) << "one step shows no counter";
  // Leaves the page while its question is still open. From Data, the last tab, the key wraps to
  // Audio, and leaving counts as no answer, never as a yes.
  o.key(KEY_PAGEDOWN);
  EXPECT_EQ(o.screen->tabs()->current_tab(), 0) << "tab keys still switch tabs under a confirmation";
  EXPECT_EQ(o.dialog(), nullptr) << "the question of the page left behind is dropped";
  EXPECT_TRUE(o.settings.value(settings::MUTE).as_bool()) << "unanswered: nothing was reset";
  // The question was dropped with the page, so the test returns to Data and asks again from the
  // start.
  o.screen->tabs()->set_current_tab(5);
  o.frame();
  o.data_button("Reset All Settings")->press();
  o.frame();
  ASSERT_NE(o.dialog(), nullptr);
  o.dialog()->yes_button()->press();
  o.frame();
  EXPECT_FALSE(o.settings.value(settings::MUTE).as_bool());
  // Audio is not the tab in front, yet its switch must show the reset value without the player
  // visiting it first.
  auto* mute = find<Switch>(o.row("audio", "Mute All Sound"));
  ASSERT_NE(mute, nullptr);
  EXPECT_FALSE(mute->is_pressed());
  EXPECT_EQ(o.screen->binding_button(BindingKind::Key, "recall")->text(), "Q");
  EXPECT_EQ(o.status(), "All settings reset to default.");
}

TEST(OptionsScreen, EraseHistoryTakesTwoYesPresses) {
  Options o(5);
  o.data_button("Erase Run History and Records")->press();
  o.frame();
  ASSERT_NE(o.dialog(), nullptr);
  EXPECT_EQ(o.dialog()->step_label()->text(), "Confirmation 1 of 2");
  // The first yes only moves to the next step of the same dialog; the work is done on the second.
  o.dialog()->yes_button()->press();
  EXPECT_TRUE(o.status().empty()) << "nothing happens before the last yes";
  o.dialog()->yes_button()->press();
  o.frame();
  EXPECT_EQ(o.status(), "Run history and records erased.");
}

TEST(OptionsScreen, KeepsRunningDuringThePause) {
  Options o(2, PlatformFlags{}, OptionsHost::Pause);
  // Pausing stops the tree's ordinary processing, but the options screen can be opened from the
  // pause menu, so its capture clock has to keep counting. 6.5 s is past the timeout.
  o.tree.set_paused(true);
  o.screen->binding_button(BindingKind::Key, "forget")->press();
  o.run(6.5f);
  EXPECT_FALSE(o.screen->capturing());
  EXPECT_EQ(o.status(), "Binding timed out.");
}

// --- as the title screen's sub-screen ----------------------------------------------

TEST(OptionsScreen, TitleSubScreenTellsItsHostOnceWhenLeft) {
  // The rig supplies only the tree and the context here. Its own screen pointer stays null, so
  // helpers that read it cannot be used in this test.
  Options o(PlatformFlags{}, OptionsHost::Title, /*open_now=*/false);
  int told = 0;
  std::unique_ptr<Control> made = make_options_screen(o.ctx, [&told] { ++told; });
  ASSERT_NE(dynamic_cast<OptionsScreen*>(made.get()), nullptr);
  // Ownership moves into the tree, so the test keeps a NodeRef, which turns false once the node is
  // freed. A plain pointer could not show that.
  NodeRef<Control> screen(o.layer->root()->add_child(std::move(made)));
  o.frame();
  // The cast is sound because the dynamic_cast above has already confirmed the type.
  static_cast<OptionsScreen*>(screen.get())->close();
  o.frame();
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(screen);  // it freed itself
}
