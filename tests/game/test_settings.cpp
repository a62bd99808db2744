/*
 * Exercises the settings store from loading settings.cfg to the effects of a change on audio
 * buses, input actions and the host window. Each runtime test that needs a store builds it over a
 * Fixture, whose fake host, buses and action map show what the store did to them. Loading happens
 * in the constructor, so a test writes its file first, and a second Settings over the same Fixture
 * stands for the next start of the game. A change is checked, applied, saved and then announced
 * through the changed signal, and many tests rely on that order. The rest covers rebinding,
 * prompts, window shape and files full of random bytes.
 */
#include "game/services/settings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <type_traits>
#include <utility>

#include "game/fake_host.h"
#include "game/temp_dir.h"
#include "platform/config_file.h"

namespace umbra {
namespace {

using testing::FakeHost;
using testing::LogCapture;
using testing::TempDir;

// Owns everything a Settings is pointed at. desc() hands out raw pointers to host, buses and
// actions, so the Fixture must be declared before the store and outlive it.
struct Fixture {
  TempDir dir;
  FakeHost host;
  AudioBuses buses;
  InputMap actions;

  // With no flags given the tests get a desktop build for players; mobile and developer cases pass
  // their own.
  SettingsDesc desc(PlatformFlags flags = {}) {
    SettingsDesc d;
    d.flags = flags;
    d.data_dir = dir.data_str();
    d.host = &host;
    d.buses = &buses;
    d.actions = &actions;
    d.version = "0.4.2";
    return d;
  }
  std::filesystem::path cfg() const { return dir.data() / "settings.cfg"; }
  float db(const char* bus) const { return buses.volume_db(buses.bus_index(bus)); }
  // Index 0 is the master bus, which the others send to.
  bool master_muted() const { return buses.is_mute(0); }
};

TEST(Settings, FreshStoreHoldsDefaultsAndWritesNothing) {
  Fixture f;
  Settings s(f.desc());
  EXPECT_EQ(s.value(settings::MUSIC_VOLUME).as_int(), 80);
  EXPECT_EQ(s.value(settings::ORIENTATION).as_text(), "landscape");
  EXPECT_EQ(s.value(settings::KEYS).as_record().get("move_up"), KEY_W);
  EXPECT_EQ(s.value(settings::PADS).as_record().get("pause"), PAD_START);
  EXPECT_FALSE(find_setting("no_such_key"));
  // Reading defaults must not even create the data folder. The first file appears with the first
  // change.
  EXPECT_FALSE(std::filesystem::exists(f.dir.data()));
  // The two buses the settings steer were added behind the master.
  EXPECT_EQ(f.buses.bus_send(f.buses.bus_index("Music")), "Master");
  EXPECT_EQ(f.buses.bus_send(f.buses.bus_index("SFX")), "Master");
}

TEST(Settings, TypedLoadingTakesRightTypesAndIgnoresWrongOnesOneByOne) {
  Fixture f;
  f.dir.write(f.cfg(),
              "[settings]\n"
              "music_volume=55.5\n"
              "sfx_volume=\"loud\"\n"
              "master_volume=40\n"
              "mute=1\n"
              "vsync=false\n"
              "language=\"en\"\n"
              "aim_mode=7\n"
              "keys={\"recall\": 82, \"jump\": 32}\n"
              "pads=17\n"
              "unknown_key=true\n");
  // Has to exist before the store, because the complaints are logged while the constructor loads
  // the file.
  LogCapture log;
  Settings s(f.desc());
  // One line for the unknown key and one for each value of the wrong type.
  ASSERT_EQ(log.lines.size(), 5u);
  // Each name must appear in exactly one line, so no problem is reported twice.
  for (const char* named : {"'unknown_key'", "sfx_volume", "mute", "aim_mode", "pads"})
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [&](const std::string& l) { return l.find(named) != std::string::npos; }),
              1)
        << named;
  EXPECT_DOUBLE_EQ(s.value(settings::MUSIC_VOLUME).as_real(), 55.5);
  // 55.5 percent is a factor of 0.555, and 20 * log10(0.555) is about -5.11 dB. The fraction must
  // not be lost on the way to the bus.
  EXPECT_NEAR(f.db("Music"), 20.0 * std::log10(0.555), 1e-4);
  EXPECT_EQ(s.value(settings::SFX_VOLUME).as_int(), 100);  // text ignored
  EXPECT_EQ(s.value(settings::MASTER_VOLUME).as_int(), 40);
  EXPECT_FALSE(s.value(settings::MUTE).as_bool());  // an integer is no boolean
  EXPECT_FALSE(s.value(settings::VSYNC).as_bool());
  EXPECT_FALSE(f.host.vsync);
  EXPECT_EQ(s.value(settings::AIM_MODE).as_text(), "auto");
  // A value of the wrong type leaves the whole default record in place.
  EXPECT_EQ(s.value(settings::PADS).as_record(), default_pad_bindings());
  // Only "recall" changed; the others keep W, S, A, D, E and P; "jump" is not ours.
  IntDict keys = s.value(settings::KEYS).as_record();
  EXPECT_EQ(keys.get("recall"), KEY_R);
  EXPECT_EQ(keys.get("move_up"), KEY_W);
  EXPECT_EQ(keys.get("move_down"), KEY_S);
  EXPECT_EQ(keys.get("move_left"), KEY_A);
  EXPECT_EQ(keys.get("move_right"), KEY_D);
  EXPECT_EQ(keys.get("forget"), KEY_E);
  EXPECT_EQ(keys.get("pause"), KEY_P);
  EXPECT_FALSE(keys.has("jump"));
  // The action map must be built from the loaded record: recall answers to R and no longer to its
  // default Q.
  EXPECT_TRUE(f.actions.has_event("recall", ActionEvent::key(KEY_R)));
  EXPECT_FALSE(f.actions.has_event("recall", ActionEvent::key(KEY_Q)));
}

// A setting is named by its typed constant: a text key or a read in the
// wrong type does not compile.
template <class Key>
concept ReadableBy = requires(const Settings& s, Key key) { s.v(key); };
// Accepting real constants is checked too, because a concept that was false for everything would
// also satisfy the refusals on the next line.
static_assert(ReadableBy<Setting<double>> && ReadableBy<Setting<std::string>>);
// A bare SettingId is refused as well: it does not carry the type of its value. Code holding only
// an id reads through value().
static_assert(!ReadableBy<const char*> && !ReadableBy<std::string_view> && !ReadableBy<SettingId>);
// declval stands in for a store without building one, so these type checks are settled at compile
// time.
static_assert(std::is_same_v<decltype(std::declval<const Settings&>().v(settings::SCREEN_SHAKE)), double>);
static_assert(std::is_same_v<decltype(std::declval<const Settings&>().v(settings::JOYSTICK_SIZE)), int>);
static_assert(std::is_same_v<decltype(std::declval<const Settings&>().v(settings::COLORBLIND)), bool>);

TEST(Settings, EveryConstantNamesItsKeyInTheFile) {
  const std::pair<SettingId, const char*> names[] = {
      {settings::MASTER_VOLUME, "master_volume"},     {settings::MUSIC_VOLUME, "music_volume"},
      {settings::SFX_VOLUME, "sfx_volume"},           {settings::MUTE, "mute"},
      {settings::MUTE_UNFOCUSED, "mute_unfocused"},   {settings::NOW_PLAYING, "now_playing"},
      {settings::LANGUAGE, "language"},               {settings::ORIENTATION, "orientation"},
      {settings::WINDOW_MODE, "window_mode"},         {settings::VSYNC, "vsync"},
      {settings::MAX_FPS, "max_fps"},                 {settings::SHOW_FPS, "show_fps"},
      {settings::SCREEN_SHAKE, "screen_shake"},       {settings::DAMAGE_NUMBERS, "damage_numbers"},
      {settings::SHOW_TIPS, "show_tips"},             {settings::AIM_MODE, "aim_mode"},
      {settings::JOYSTICK_SIDE, "joystick_side"},     {settings::JOYSTICK_SIZE, "joystick_size"},
      {settings::HAPTICS, "haptics"},                 {settings::PAUSE_UNFOCUSED, "pause_unfocused"},
      {settings::KEYS, "keys"},                       {settings::PADS, "pads"},
      {settings::AFFORDABLE_OFFERS, "affordable_offers"}, {settings::REDUCE_FLASHING, "reduce_flashing"},
      {settings::UI_SCALE, "ui_scale"},               {settings::COLORBLIND, "colorblind"},
      {settings::DEBUG_RECORD, "debug"},
  };
  // Comes first because the loop uses the same index for both lists. A setting added without a row
  // above fails here.
  ASSERT_EQ(std::size(names), setting_keys().size());
  // Name, lookup and position are checked together, so swapping two rows fails even if both names
  // are right.
  for (size_t i = 0; i < std::size(names); ++i) {
    const auto& [id, name] = names[i];
    EXPECT_EQ(setting_name(id), name);
    EXPECT_EQ(find_setting(name), std::optional<SettingId>(id)) << name;
    EXPECT_EQ(setting_keys()[i], id) << "the table keeps the file's order";
  }
}

TEST(Settings, TypedReadsSeeTheStoredValuesAndFollowChanges) {
  Fixture f;
  f.dir.write(f.cfg(),
              "[settings]\n"
              "music_volume=55.5\n"
              "joystick_size=90\n"
              "aim_mode=\"manual\"\n"
              "colorblind=true\n"
              "keys={\"recall\": 82}\n");
  Settings s(f.desc());
  EXPECT_DOUBLE_EQ(s.v(settings::MUSIC_VOLUME), 55.5) << "a percentage keeps its fraction";
  EXPECT_EQ(s.v(settings::JOYSTICK_SIZE), 90);
  EXPECT_EQ(s.v(settings::AIM_MODE), AimMode::Manual);
  EXPECT_TRUE(s.v(settings::COLORBLIND));
  EXPECT_EQ(s.v(settings::KEYS).get("recall"), KEY_R);
  EXPECT_DOUBLE_EQ(s.v(settings::SCREEN_SHAKE), 70.0) << "a missing key reads its default";
  EXPECT_FALSE(s.v(settings::DEBUG_RECORD).enabled);

  std::vector<SettingId> seen;
  // The listener reads back from the store while the event is being raised, so the new value must
  // already be in place.
  s.changed.connect([&](SettingId key) {
    seen.push_back(key);
    EXPECT_EQ(s.v(settings::SCREEN_SHAKE), 30.0) << "listeners read the new value";
  });
  // An integer is accepted for a setting that reads as a double and comes back as 30.0.
  s.set_value(settings::SCREEN_SHAKE, 30);
  EXPECT_EQ(seen, std::vector<SettingId>{settings::SCREEN_SHAKE});
  EXPECT_TRUE(seen[0] == settings::SCREEN_SHAKE && seen[0] != settings::MUSIC_VOLUME);
}

TEST(Settings, ChoiceTextsReadAsTheirEnumsAndUnknownOnesAsTheDefault) {
  // The stored text goes to all three choice settings at once; the other fields say what each
  // should read.
  struct Case {
    const char* stored;
    AimMode aim;
    StickSide side;
    WindowMode window;
  };
  // A text is a choice for one setting and unknown to the other two. "manual" sets aim_mode, while
  // the side stays Left and the window stays Windowed.
  const Case cases[] = {
      {"manual", AimMode::Manual, StickSide::Left, WindowMode::Windowed},
      {"right", AimMode::Auto, StickSide::Right, WindowMode::Windowed},
      {"fullscreen", AimMode::Auto, StickSide::Left, WindowMode::Fullscreen},
      {"borderless", AimMode::Auto, StickSide::Left, WindowMode::Borderless},
      {"Manual", AimMode::Auto, StickSide::Left, WindowMode::Windowed},  // texts are exact
      {"", AimMode::Auto, StickSide::Left, WindowMode::Windowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Fixture f;
    std::string text = std::string("\"") + c.stored + "\"";
    f.dir.write(f.cfg(), "[settings]\naim_mode=" + text + "\njoystick_side=" + text + "\nwindow_mode=" + text + "\n");
    Settings s(f.desc());
    EXPECT_EQ(s.v(settings::AIM_MODE), c.aim);
    EXPECT_EQ(s.v(settings::JOYSTICK_SIDE), c.side);
    EXPECT_EQ(s.v(settings::WINDOW_MODE), c.window);
    // value() returns the text as written even where v() fell back: "Manual" reads as
    // AimMode::Auto but stays "Manual".
    EXPECT_EQ(s.value(settings::AIM_MODE).as_text(), c.stored) << "the text itself is kept for the file";
  }
}

TEST(Settings, KeysInTheFileThatAreNoSettingAreLoggedAndDropped) {
  Fixture f;
  // The valid entry stands between two unknown ones, so an unknown key must neither end the
  // reading nor swallow its neighbour.
  f.dir.write(f.cfg(), "[settings]\nscreen_shak=10\nmute=true\ncolour_blind=true\n");
  LogCapture log;
  Settings s(f.desc());
  // The lines are then checked by position, in the order of the file.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("'screen_shak'"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[1].find("'colour_blind'"), std::string::npos) << log.lines[1];
  EXPECT_DOUBLE_EQ(s.v(settings::SCREEN_SHAKE), 70.0) << "a misspelt key leaves the default";
  EXPECT_FALSE(s.v(settings::COLORBLIND));
  EXPECT_TRUE(s.v(settings::MUTE)) << "the keys beside it are still read";
  // Loading leaves the file as it is, so it takes a save to show that the two unknown keys are
  // dropped.
  s.save();
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(f.cfg()));
  EXPECT_FALSE(cfg.has_section_key("settings", "screen_shak"));
  EXPECT_FALSE(cfg.has_section_key("settings", "colour_blind"));
}

TEST(Settings, SavedFileReadsBackExactlyAndDropsUnknownKeys) {
  Fixture f;
  f.dir.write(f.cfg(), "[settings]\nold_setting=3\n");
  {
    Settings s(f.desc());
    s.set_value(settings::MUSIC_VOLUME, 55.5);
    s.set_value(settings::LANGUAGE, "en");
    // E belongs to forget by default, so the two actions swap and the file has to hold both
    // changes.
    s.rebind(settings::KEYS, "recall", KEY_E);
  }
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(f.cfg()));
  EXPECT_FALSE(cfg.has_section_key("settings", "old_setting"));
  EXPECT_FALSE(cfg.has_section_key("settings", "debug"));
  std::vector<std::string> keys = cfg.keys("settings");
  std::vector<std::string> expected;
  // Built from setting_keys() so that it follows the table when a setting is added. The debug
  // record is the one key left out.
  for (SettingId id : setting_keys())
    if (id != settings::DEBUG_RECORD) expected.emplace_back(setting_name(id));
  EXPECT_EQ(keys, expected);  // every key, in the table's order
  // The kind of a number survives the file: 55.5 was set as a real, while master_volume still has
  // its integer default.
  EXPECT_TRUE(cfg.get_value("settings", "music_volume")->is_real());
  EXPECT_TRUE(cfg.get_value("settings", "master_volume")->is_int());

  Settings again(f.desc());
  EXPECT_DOUBLE_EQ(again.value(settings::MUSIC_VOLUME).as_real(), 55.5);
  EXPECT_EQ(again.value(settings::KEYS).as_record().get("recall"), KEY_E);
  EXPECT_EQ(again.value(settings::KEYS).as_record().get("forget"), KEY_Q);
  std::string first = TempDir::read(f.cfg());
  // Saving a store that has just been loaded must reproduce the same bytes, so loading and saving
  // lose nothing between them.
  again.save();
  EXPECT_EQ(TempDir::read(f.cfg()), first);
}

TEST(Settings, SetValueAppliesSavesThenAnnounces) {
  Fixture f;
  Settings s(f.desc());
  std::vector<std::string> seen;
  bool saved_before_event = false;
  // Looking for the file from inside the listener is what tells saving before the event from
  // saving after it.
  s.changed.connect([&](SettingId key) {
    seen.emplace_back(setting_name(key));
    saved_before_event = std::filesystem::exists(f.cfg());
  });
  s.set_value(settings::MAX_FPS, 144);
  EXPECT_EQ(f.host.max_fps, 144);
  EXPECT_TRUE(saved_before_event);
  EXPECT_EQ(seen, std::vector<std::string>{"max_fps"});

  // Starts after the valid change, so the two lines counted below belong to the two refusals.
  // Neither may store a value or raise an event.
  LogCapture log;
  s.set_value(settings::MAX_FPS, "fast");  // wrong type: refused
  s.set_value(settings::MUTE, 1);          // an integer is no boolean
  EXPECT_EQ(s.value(settings::MAX_FPS).as_int(), 144);
  EXPECT_FALSE(s.v(settings::MUTE));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(Settings, TabResetSavesOnceAndRaisesEventsInOrder) {
  Fixture f;
  Settings s(f.desc());
  s.set_value(settings::MUSIC_VOLUME, 10);
  s.set_value(settings::MUTE, true);
  // Removes what the two changes above wrote, so the file seen by the listener can only come from
  // the reset.
  std::filesystem::remove(f.cfg());
  std::vector<std::string> seen;
  int file_writes = 0;
  // A default time stands for no write seen yet. The first event therefore counts one write, and
  // later events add to it only if the file's time has moved.
  std::filesystem::file_time_type last{};
  s.changed.connect([&](SettingId key) {
    seen.emplace_back(setting_name(key));
    // last_write_time throws when the file is missing, so the first event also needs the save to
    // be done already.
    auto t = std::filesystem::last_write_time(f.cfg());
    if (t != last) ++file_writes;
    last = t;
  });
  s.reset_keys(tab_keys("audio"));
  // Events follow the order of the tab, and settings already at their default are announced too.
  std::vector<std::string> expected = {"master_volume", "music_volume", "sfx_volume",
                                       "mute",          "mute_unfocused", "now_playing"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(file_writes, 1);  // written before the first event, untouched after
  EXPECT_EQ(s.value(settings::MUSIC_VOLUME).as_int(), 80);
  EXPECT_FALSE(f.master_muted());
  // The reset must reach the buses as well as the stored values: 80 percent is about -1.94 dB.
  EXPECT_NEAR(f.db("Music"), 20.0 * std::log10(0.8), 1e-4);
}

TEST(Settings, VolumesInDecibelsWithSilenceAtMinusEighty) {
  Fixture f;
  Settings s(f.desc());
  struct Case {
    int percent;
    float db;
  };
  // The level is 20 * log10(percent / 100): 50 gives 20 * log10(0.5) = -6.0206 and 100 gives 0. At
  // 0 the logarithm would be minus infinity, so a fixed -80 takes its place.
  for (Case c : {Case{0, -80.0f}, Case{80, -1.9382f}, Case{100, 0.0f}, Case{50, -6.0206f}}) {
    s.set_value(settings::SFX_VOLUME, c.percent);
    EXPECT_NEAR(f.db("SFX"), c.db, 1e-3) << c.percent;
    EXPECT_TRUE(std::isfinite(f.db("SFX")));
  }
  s.set_value(settings::MASTER_VOLUME, 0);
  EXPECT_FLOAT_EQ(f.db("Master"), -80.0f);
}

TEST(Settings, MuteFollowsFocusOnlyWhenAsked) {
  Fixture f;
  Settings s(f.desc());
  EXPECT_FALSE(f.master_muted());
  s.notify_focus(false);
  EXPECT_TRUE(f.master_muted());  // "mute_unfocused" is on by default
  s.notify_focus(true);
  EXPECT_FALSE(f.master_muted());

  // With the option off, losing focus leaves the sound on.
  s.set_value(settings::MUTE_UNFOCUSED, false);
  s.notify_focus(false);
  EXPECT_FALSE(f.master_muted());
  // The player's own mute is a separate reason for silence, so regaining focus must not lift it.
  s.set_value(settings::MUTE, true);
  EXPECT_TRUE(f.master_muted());
  s.notify_focus(true);
  EXPECT_TRUE(f.master_muted());
}

TEST(Settings, DebugRecordIsNeverSaved) {
  Fixture f;
  // Developer tools depend on this flag together with the record's own "enabled" entry; the last
  // lines show that one without the other is not enough.
  PlatformFlags dev{.is_developer = true};
  {
    Settings s(f.desc(dev));
    EXPECT_FALSE(s.debug_on());
    s.set_dbg("enabled", true);
    s.set_dbg("start_wave", 9);
    s.set_dbg("weapons", TextList{"gaze_bolt", ""});
    EXPECT_TRUE(s.debug_on());
    EXPECT_EQ(s.dbg("start_wave").as_int(), 9);
    EXPECT_EQ(s.dbg("weapons").as_list().size(), 2u);
    // An entry nobody has set answers with its default.
    EXPECT_EQ(s.dbg("level").as_int(), -1);
    // Setting a debug entry still writes the file. Without this check the two searches below would
    // say nothing about what a save contains.
    ASSERT_TRUE(std::filesystem::exists(f.cfg()));
    EXPECT_EQ(TempDir::read(f.cfg()).find("debug"), std::string::npos);
    EXPECT_EQ(TempDir::read(f.cfg()).find("start_wave"), std::string::npos);
  }
  // A new store over the same file starts with a fresh record, so start_wave is back at 1.
  Settings again(f.desc(dev));
  EXPECT_FALSE(again.debug_on());
  EXPECT_EQ(again.dbg("start_wave").as_int(), 1);
  // Outside a developer build the record never turns the tools on.
  Fixture g;
  Settings player(g.desc());
  player.set_dbg("enabled", true);
  EXPECT_FALSE(player.debug_on());
}

TEST(Settings, MobileDefaultsToPortraitAndUsesTheScreenOrientation) {
  Fixture f;
  // The flag picks the default: a desktop store starts in landscape, a phone in portrait, and
  // default_of must agree with the value in use.
  Settings s(f.desc(PlatformFlags{.is_mobile = true}));
  EXPECT_EQ(s.value(settings::ORIENTATION).as_text(), "portrait");
  EXPECT_EQ(s.default_of(settings::ORIENTATION).as_text(), "portrait");
  // The orientation has to reach the host during construction. The assertion guards back(), which
  // is undefined on an empty vector.
  ASSERT_FALSE(f.host.orientations.empty());
  EXPECT_EQ(f.host.orientations.back(), ScreenOrientation::SensorPortrait);
  EXPECT_EQ(f.host.size_requests, 0);  // no desktop window shaping on a phone
  // Each choice maps to a sensor mode of its own: portrait to SensorPortrait and auto to Sensor.
  s.set_value(settings::ORIENTATION, "auto");
  EXPECT_EQ(f.host.orientations.back(), ScreenOrientation::Sensor);
  // A window mode means nothing without a desktop window.
  s.set_value(settings::WINDOW_MODE, "fullscreen");
  EXPECT_EQ(f.host.mode_requests, 0);
}

TEST(Settings, WindowModeLeavesAWindowAlone) {
  Fixture f;
  Settings s(f.desc());
  EXPECT_EQ(f.host.mode_requests, 0);  // already windowed at start: size and place kept
  s.set_value(settings::WINDOW_MODE, "borderless");
  EXPECT_EQ(f.host.mode, WindowMode::Borderless);
  s.set_value(settings::WINDOW_MODE, "fullscreen");
  EXPECT_EQ(f.host.mode, WindowMode::Fullscreen);
  s.set_value(settings::WINDOW_MODE, "windowed");
  EXPECT_EQ(f.host.mode, WindowMode::Windowed);
  // Counted after the return to windowed, so choosing the same mode again must add no request.
  int requests = f.host.mode_requests;
  s.set_value(settings::WINDOW_MODE, "windowed");
  EXPECT_EQ(f.host.mode_requests, requests);
}

TEST(Settings, PortraitChoiceShapesTheDesktopWindow) {
  Fixture f;  // 1600 × 900 window, 1920 × 1040 usable
  Settings s(f.desc());
  std::vector<bool> flips;
  // Connected before the change, so a flip raised by either set_value or window_resized would be
  // recorded.
  s.orientation_changed.connect([&](bool p) { flips.push_back(p); });
  s.set_value(settings::ORIENTATION, "portrait");
  EXPECT_EQ(f.host.size, Vec2(514, 915));
  // Centred in the usable area: (1920 - 514) / 2 = 703 and (1040 - 915) / 2 = 62, where integer
  // division drops the half.
  EXPECT_EQ(f.host.position, Vec2((1920 - 514) / 2, (1040 - 915) / 2));
  // The test passes the resize on itself. Afterwards portrait() holds and the signal has fired
  // exactly once.
  s.window_resized();
  EXPECT_TRUE(s.portrait());
  EXPECT_EQ(f.host.base_size(), PORTRAIT_BASE);
  EXPECT_EQ(flips, std::vector<bool>{true});
}

TEST(Settings, RumbleHonoursHapticsAndDevice) {
  Fixture f;
  Settings s(f.desc());
  // The second argument arrives at the host as the strong part of the rumble, and the third as its
  // length in milliseconds.
  s.rumble(0.4f, 0.6f, 140);
  ASSERT_EQ(f.host.rumbles.size(), 1u);
  EXPECT_EQ(f.host.rumbles[0].ms, 140);
  EXPECT_FLOAT_EQ(f.host.rumbles[0].strong, 0.6f);
  s.set_value(settings::HAPTICS, false);
  s.rumble(1, 1, 500);
  // Still one entry, from before haptics were turned off.
  EXPECT_EQ(f.host.rumbles.size(), 1u);

  // A phone gets a vibration in place of a pad rumble, recorded by its duration alone, and the
  // same setting silences it.
  Fixture m;
  Settings phone(m.desc(PlatformFlags{.is_mobile = true}));
  phone.rumble(0.6f, 1.0f, 400);
  EXPECT_EQ(m.host.vibrations, std::vector<int>{400});
  EXPECT_TRUE(m.host.rumbles.empty());
  phone.set_value(settings::HAPTICS, false);
  phone.rumble(0.6f, 1.0f, 400);
  EXPECT_EQ(m.host.vibrations.size(), 1u);
}

TEST(Settings, VersionHistoryAddress) {
  Fixture f;
  Settings s(f.desc());
  s.open_version_history();
  ASSERT_EQ(f.host.urls.size(), 1u);
  EXPECT_EQ(f.host.urls[0], "https://umbrakin.example/portfolio/games/umbrakin/history/#v0.4.2");
  SettingsDesc d = f.desc();
  // Without a version the address has no fragment at all, and a site given in the description
  // replaces the built-in one.
  d.version = "";
  d.site = "https://example.org";
  Settings unversioned(d);
  // version_history_url() only builds the address; open_version_history() above is the call that
  // hands it to the host.
  EXPECT_EQ(unversioned.version_history_url(), "https://example.org/portfolio/games/umbrakin/history/");
}

TEST(Settings, RebindSwapsAndRebuildsTheActions) {
  Fixture f;
  Settings s(f.desc());
  std::vector<std::string> seen;
  s.changed.connect([&](SettingId k) { seen.emplace_back(setting_name(k)); });
  // E is taken by forget, so forget receives recall's old Q. Swapping keeps both actions bound and
  // no key shared.
  s.rebind(settings::KEYS, "recall", KEY_E);
  EXPECT_EQ(s.value(settings::KEYS).as_record().get("recall"), KEY_E);
  EXPECT_EQ(s.value(settings::KEYS).as_record().get("forget"), KEY_Q);
  EXPECT_TRUE(f.actions.has_event("forget", ActionEvent::key(KEY_Q)));
  EXPECT_FALSE(f.actions.has_event("forget", ActionEvent::key(KEY_E)));
  s.rebind(settings::PADS, "pause", PAD_A);
  EXPECT_EQ(s.value(settings::PADS).as_record().get("pause"), PAD_A);
  // One event for each rebind, although the first of them changed two actions.
  EXPECT_EQ(seen, (std::vector<std::string>{"keys", "pads"}));
  // An action that is not rebindable is refused with a line, and nothing moves.
  LogCapture log;
  IntDict before = s.v(settings::KEYS);
  s.rebind(settings::KEYS, "tab_next", KEY_Z);
  EXPECT_EQ(s.v(settings::KEYS), before);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(seen.size(), 2u);
  // The rebuilt map answers through the game's action ids.
  EXPECT_TRUE(s.is_action_pressed_event(testing::key_event(KEY_E, true), GameAction::Recall));
  // Q now belongs to forget, so pressing it must no longer count as Recall.
  EXPECT_FALSE(s.is_action_pressed_event(testing::key_event(KEY_Q, true), GameAction::Recall));
  EXPECT_TRUE(s.is_action_pressed_event(testing::pad_button_event(PAD_A, true), GameAction::Pause));
  // No two actions share a code after any sequence of rebinds.
  std::mt19937 rng(7);
  // Seven of these codes are held by actions by default and two, Z and X, are free, so the draws
  // can cause swaps as well as plain moves.
  const int32_t codes[] = {KEY_W, KEY_A, KEY_S, KEY_D, KEY_Q, KEY_E, KEY_P, KEY_Z, KEY_X};
  for (int i = 0; i < 200; ++i) {
    s.rebind(settings::KEYS, ACTIONS[rng() % ACTIONS.size()].action, codes[rng() % std::size(codes)]);
    // Checked after each rebind, so a failure points at the step that caused it. The inner index
    // starts at a + 1 to compare each pair once and never an entry with itself.
    IntDict keys = s.value(settings::KEYS).as_record();
    for (size_t a = 0; a < keys.size(); ++a)
      for (size_t b = a + 1; b < keys.size(); ++b) ASSERT_NE(keys.entries[a].second, keys.entries[b].second);
  }
}

TEST(Settings, PromptsFollowTheDeviceInUse) {
  Fixture f;
  Settings s(f.desc());
  EXPECT_EQ(s.move_prompt(), "WASD / Arrows");
  EXPECT_EQ(s.tabs_prompt(), "PgUp / PgDn: tabs  \u00b7  Mouse wheel: scroll");
  EXPECT_EQ(s.prompt("pause"), "P");
  // prompt() names the bound key alone, while prompt_all() adds Esc, which pauses as well.
  EXPECT_EQ(s.prompt_all("pause"), "P / Esc");
  EXPECT_EQ(s.key_name("move_up"), "W");
  EXPECT_EQ(s.nav_prompt(), "WASD / Arrows / Mouse to choose  \u00b7  Return to select  \u00b7  Esc to go back");
  // Passing false leaves out the part about going back.
  EXPECT_EQ(s.nav_prompt(false), "WASD / Arrows / Mouse to choose  \u00b7  Return to select");
  std::vector<bool> devices;
  s.device_changed.connect([&](bool pad) { devices.push_back(pad); });
  // A single pad press switches the device in use, and every prompt checked after it has to name
  // pad controls.
  s.handle_input(testing::pad_button_event(PAD_A, true));
  ASSERT_TRUE(s.using_pad());
  EXPECT_EQ(devices, std::vector<bool>{true});
  EXPECT_EQ(s.move_prompt(), "Left stick / D-pad");
  EXPECT_EQ(s.prompt("tab_next"), "RB");
  EXPECT_EQ(s.tabs_prompt(), "LB / RB: tabs  \u00b7  Right stick: scroll");
  EXPECT_EQ(s.nav_prompt(), "Left stick / D-pad to choose  \u00b7  A to select  \u00b7  B to go back");
  EXPECT_EQ(s.pad_name("recall"), "LB");
  // An unknown action gives a question mark rather than a failure.
  EXPECT_EQ(s.prompt("no_such_action"), "?");
  // With up moved to Y the four directions are no longer the whole D-pad, so the short name cannot
  // be used and the buttons are listed one by one.
  s.rebind(settings::PADS, "move_up", PAD_Y);
  EXPECT_EQ(s.move_prompt(), "Left stick / Y D-pad left D-pad down D-pad right");
}

TEST(Settings, StoredNumbersAreClampedToTheirRangeAndNonFiniteOnesFallBack) {
  // want is a double so that integer and real settings share one table; logged says whether the
  // store has to report a correction.
  struct Case {
    const char* key;
    const char* stored;
    double want;
    bool logged;
  };
  // A finite number out of range goes to the nearest bound, while nan and infinity go to the
  // default. music_volume shows the difference: inf gives its default 80, not the bound 100.
  // Values already in range pass through unchanged and unlogged.
  const Case cases[] = {
      {"master_volume", "1000", 100, true},
      {"master_volume", "nan", 100, true},
      {"master_volume", "-nan", 100, true},
      {"music_volume", "inf", 80, true},
      {"music_volume", "-inf", 80, true},
      {"sfx_volume", "1e308", 100, true},
      {"sfx_volume", "-5", 0, true},
      {"sfx_volume", "9223372036854775807", 100, true},
      {"music_volume", "55.5", 55.5, false},
      {"music_volume", "0", 0, false},
      {"screen_shake", "250.5", 100, true},
      {"joystick_size", "10", 60, true},
      {"ui_scale", "-1e300", 80, true},
      {"max_fps", "99999999", 1000, true},
      {"max_fps", "144", 144, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    // A new folder for each case, so no file carries over to the next.
    Fixture f;
    f.dir.write(f.cfg(), std::string("[settings]\n") + c.key + "=" + c.stored + "\n");
    LogCapture log;
    Settings s(f.desc());
    ASSERT_TRUE(find_setting(c.key));
    EXPECT_DOUBLE_EQ(s.value(*find_setting(c.key)).as_real(-1), c.want);
    EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u);
    // The expectation above does not stop the test when it fails, so emptiness is checked again
    // before indexing.
    if (c.logged && !log.lines.empty()) {
      EXPECT_NE(log.lines[0].find(c.key), std::string::npos) << log.lines[0];
    }
    // The buses only ever get finite levels at or below full scale.
    for (const char* bus : {"Master", "Music", "SFX"}) {
      EXPECT_TRUE(std::isfinite(f.db(bus))) << bus;
      EXPECT_LE(f.db(bus), 0.0f) << bus;
    }
  }
}

TEST(Settings, NewValuesAreClampedLikeStoredOnes) {
  Fixture f;
  Settings s(f.desc());
  LogCapture log;
  s.set_value(settings::MASTER_VOLUME, 1000);
  EXPECT_EQ(s.value(settings::MASTER_VOLUME).as_int(), 100);
  // Not a number has no nearest bound, so the default 80 is stored.
  s.set_value(settings::MUSIC_VOLUME, std::nan(""));
  EXPECT_EQ(s.value(settings::MUSIC_VOLUME).as_int(), 80);
  s.set_value(settings::SFX_VOLUME, 35.0);
  EXPECT_DOUBLE_EQ(s.value(settings::SFX_VOLUME).as_real(), 35.0);
  // Two lines for three calls: 35.0 was in range and is not reported.
  EXPECT_EQ(log.lines.size(), 2u);
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(f.cfg()));
  // The file must hold the corrected values, not the ones passed in.
  EXPECT_EQ(cfg.get_value("settings", "master_volume", 0), ConfigValue(100));
  EXPECT_EQ(cfg.get_value("settings", "music_volume", 0), ConfigValue(80));
}

TEST(Settings, AnUnreadableFileIsKeptAsideAtTheFirstSave) {
  Fixture f;
  // Far larger than any settings file: refused unread, not read whole.
  std::filesystem::create_directories(f.dir.data());
  { std::ofstream(f.cfg()) << "[settings]\nmute=true\n"; }
  // Stretches the file to 20 GiB without writing that much data. The cast is needed because 20 <<
  // 30 would overflow an int.
  std::filesystem::resize_file(f.cfg(), uint64_t(20) << 30);
  LogCapture log;
  Settings s(f.desc());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("settings.cfg is unreadable (larger than the 256 KB limit); using the defaults."),
            std::string::npos)
      << log.lines[0];
  EXPECT_FALSE(s.value(settings::MUTE).as_bool());
  EXPECT_EQ(std::filesystem::file_size(f.cfg()), uint64_t(20) << 30) << "nothing is written before a change";
  // The first change brings the first save, which must move the huge file aside instead of
  // overwriting it.
  s.set_value(settings::MUTE, true);
  std::filesystem::path aside;
  // The end of the name is not known here, so the file is found by its prefix.
  for (auto& e : std::filesystem::directory_iterator(f.dir.data()))
    if (e.path().filename().string().starts_with("settings.cfg.unreadable-")) aside = e.path();
  ASSERT_FALSE(aside.empty());
  // The size is enough to recognise the original without reading it.
  EXPECT_EQ(std::filesystem::file_size(aside), uint64_t(20) << 30);
  // A new store reads the small file that took its place.
  EXPECT_TRUE(Settings(f.desc()).value(settings::MUTE).as_bool());
}

TEST(Settings, StartRemovesTemporaryFilesLeftByAKilledWrite) {
  Fixture f;
  // The temporary file's name carries a process id. A child that exits at once and is waited for
  // supplies one whose process is known to have ended.
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  // _exit leaves without running the exit handlers or flushing the output buffers the child
  // inherited from the test program.
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  auto stale = f.dir.data() / (".profile.json.tmp-" + std::to_string(dead) + "-4");
  f.dir.write(stale, std::string(1000, 'x'));
  f.dir.write(f.dir.data() / "profile.json", "{}");
  Settings s(f.desc());
  EXPECT_FALSE(std::filesystem::exists(stale));
  // The profile itself shares part of the temporary file's name and must survive the cleaning.
  EXPECT_TRUE(std::filesystem::exists(f.dir.data() / "profile.json"));
}

TEST(Settings, FuzzedSettingsFileEndsInDefaults) {
  std::mt19937 rng(1234);
  Fixture ref;
  // Built over a folder of its own with no file in it, so its values are the plain defaults.
  Settings defaults(ref.desc());
  std::string good =
      "[settings]\nmaster_volume=40\nmusic_volume=55.5\nmute=true\nlanguage=\"en\"\n"
      "keys={\"move_up\": 38, \"recall\": 82}\npads={\"pause\": 4}\n";
  // Rounds cycle through three kinds of damage, 40 of each: random bytes, a truncated good file,
  // and a truncated good file with one byte replaced.
  for (int round = 0; round < 120; ++round) {
    Fixture f;
    std::string bytes;
    if (round % 3 == 0) {
      bytes.resize(rng() % 400);
      for (char& c : bytes) c = char(rng() % 256);
    } else {
      bytes = good.substr(0, rng() % good.size());
      // The check for empty avoids taking a remainder by zero.
      if (round % 3 == 2 && !bytes.empty()) bytes[rng() % bytes.size()] = char(rng() % 256);
    }
    f.dir.write(f.cfg(), bytes);
    LogCapture log;
    Settings s(f.desc());
    // Every value is the default or a value of the default's type.
    for (SettingId key : setting_keys()) {
      SCOPED_TRACE(setting_name(key));
      const SettingValue& got = s.value(key);
      SettingValue want = defaults.value(key);
      // Integers and reals are interchangeable for numeric settings: music_volume may read 55.5
      // against an integer default of 80. Other values must match in kind.
      if (want.is_number()) {
        EXPECT_TRUE(got.is_number());
      } else {
        EXPECT_EQ(got.kind(), want.kind());
      }
    }
    // However little of the record was readable, each action still has its entry.
    EXPECT_EQ(s.value(settings::KEYS).as_record().size(), ACTIONS.size());
    if (round % 3 == 0) {
      // Random bytes hold no valid entry, so everything is at its default.
      for (SettingId key : setting_keys()) {
        // The two binding records and the debug record are left out of this comparison; the check
        // of kinds above still covers them.
        if (key != settings::KEYS && key != settings::PADS && key != settings::DEBUG_RECORD) {
          EXPECT_EQ(s.value(key), defaults.value(key)) << setting_name(key);
        }
      }
      EXPECT_FALSE(log.lines.empty());
    }
  }
}

}  // namespace
}  // namespace umbra
