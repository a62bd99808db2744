// The soundtrack section of the options screen: its texts, its three groups
// of songs, the ways in for new music per build, and that it stops listening
// to the library once its tab is rebuilt.
#include "game/ui/options_soundtrack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/audio/music.h"
#include "game/data/data.h"
#include "music_fixture.h"
#include "options_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::find;
using umbra::testing::has_text;
using umbra::testing::label_texts;
using umbra::testing::OptionsRig;
using umbra::testing::SongShelf;
using umbra::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Builds a track in memory, with no file on disk and no library scan. The file field gets the same
// text as the title, and what isn't passed keeps the defaults of Track.
TrackRef track(std::string title, std::vector<std::string> contexts = {}, std::vector<std::string> bosses = {}) {
  auto t = std::make_shared<Track>();
  // This copy has to come before the move on the next line, which leaves title in an unspecified
  // state.
  t->file = title;
  t->title = std::move(title);
  t->contexts = std::move(contexts);
  t->bosses = std::move(bosses);
  return t;
}

// Takes the shown name from the data tables, so the expected texts follow a boss that is renamed.
// An unknown id gives an empty string instead of a null dereference.
std::string boss_name(std::string_view id) {
  const data::EnemyDef* def = data::enemy(id);
  return def ? std::string(def->name) : std::string();
}

// A soundtrack folder and a system music folder in a fresh temporary place.
struct Songs {
  // Members are initialised in the order they are declared and the paths below are built from
  // dir.root(), so dir stays first and music_root stays ahead of user.
  TempDir dir;
  fs::path soundtrack = dir.root() / "soundtrack";
  fs::path music_root = dir.root() / "Music";
  fs::path user = music_root / std::string(MUSIC_USER_FOLDER);
  bool permission = true;
  // Counts permission requests. The callback doesn't grant anything, so a test that wants access
  // has to set permission itself.
  int asked = 0;

  // The content is one letter and not real audio. That is enough for tests that look at names,
  // tags and counts and play nothing.
  void add(const fs::path& p) const { dir.write(p, "x"); }
  // Both callbacks capture this, so a later change to permission is seen at the next call. It also
  // means the Songs object must outlive the Music made from the result and stay where it is; the
  // tests declare it first for that.
  MusicDesc desc() {
    MusicDesc d;
    d.soundtrack_dir = soundtrack.string();
    d.data_dir = dir.data_str();
    d.system_music_dir = music_root.string();
    d.has_display = false;
    d.android_permission_granted = [this] { return permission; };
    d.request_android_permissions = [this] { ++asked; };
    return d;
  }
};

// Looks the section up afresh in the tab's rows on each call, which matters after build_tab has
// put a new section in place of the old one. The result is null if the tab has no such section.
SoundtrackSection* section(const OptionsRig& rig) { return find<SoundtrackSection>(rig.screen->rows("audio")); }

}  // namespace

TEST(SoundtrackTexts, MusicCheckResults) {
  // Makes a check that found its folder and n songs, titled "Song 1" up to "Song n". The text
  // names three at most and counts the rest, so seven songs give three names "and 4 more".
  auto news = [](int n) {
    MusicCheck c;
    c.folder_ok = true;
    for (int i = 0; i < n; ++i) c.new_tracks.push_back(track("Song " + std::to_string(i + 1)));
    return c;
  };
  // Nothing but asked is set here, so this check has no folder either. The Android case still
  // expects the permission text, which means asked is decided before the folder is looked at.
  MusicCheck asked;
  asked.asked = true;
  MusicCheck no_folder;  // nothing new, and no folder after the check
  const struct {
    const char* name;
    MusicCheck check;
    bool android;
    const char* text;
  } cases[] = {
      {"asked", asked, true, "Allow access to your music, then press Check for New Music again."},
      {"android without a folder", no_folder, true,
       "No new music. Make a folder named Umbrakin inside Music, put songs in it, then check again."},
      {"desktop without a folder", no_folder, false, "No new music found."},
      {"nothing new", news(0), true, "No new music found."},
      {"one", news(1), false, "1 new song: Song 1."},
      {"three", news(3), false, "3 new songs: Song 1, Song 2, Song 3."},
      {"four", news(4), false, "4 new songs: Song 1, Song 2, Song 3, and 1 more."},
      {"seven", news(7), false, "7 new songs: Song 1, Song 2, Song 3, and 4 more."},
  };
  // The case name is added to a failure, since the loop would otherwise not tell which row of the
  // table broke.
  for (const auto& c : cases) EXPECT_EQ(music_check_text(c.check, c.android), c.text) << c.name;
}

TEST(SoundtrackTexts, PlacesNameBossesAndFallBackToAnywhere) {
  // Without this stop, an id missing from the tables would make boss_name empty, and the expected
  // texts below would be built from nothing.
  ASSERT_FALSE(boss_name("the_blackout").empty());
  EXPECT_EQ(track_places(*track("a")), "anywhere");
  EXPECT_EQ(track_places(*track("b", {"menu", "shop"})), "menu, shop");
  EXPECT_EQ(track_places(*track("c", {"boss"}, {"the_blackout"})), boss_name("the_blackout"));
  EXPECT_EQ(track_places(*track("d", {"wave", "boss"}, {"the_blackout", "the_unforgettable"})),
            "wave, " + boss_name("the_blackout") + ", " + boss_name("the_unforgettable"));
  // Only one "boss" entry gives way to the names.
  EXPECT_EQ(track_places(*track("e", {"boss", "boss"}, {"the_blackout"})), "boss, " + boss_name("the_blackout"));
  EXPECT_EQ(track_places(*track("f", {"boss"})), "boss") << "a boss context without a boss tag stays";

  // Either sign is enough by itself: the first track has a boss tag but no contexts, the second a
  // boss context but no tag.
  EXPECT_TRUE(is_boss_track(*track("g", {}, {"the_blackout"})));
  EXPECT_TRUE(is_boss_track(*track("h", {"menu", "boss"})));
  EXPECT_FALSE(is_boss_track(*track("i", {"wave"})));
}

TEST(SoundtrackTexts, RowTextJoinsTheLinesAndAddsTheAlbum) {
  TrackRef t = track("Night Drive");
  EXPECT_EQ(track_row_text(t), "Night Drive");
  EXPECT_EQ(track_row_text(nullptr), "Nothing playing");

  // The key measurement knows the length before playback does.
  t->key = SongKey{.length = 125.9};
  t->artist = "Umbra";
  // Seconds are cut and not rounded: 125.9 becomes 125, which is 2:05, where rounding would show
  // 2:06.
  EXPECT_EQ(track_row_text(t), "Night Drive  2:05   \u00b7   Umbra");
  t->album = "Tides";
  EXPECT_EQ(track_row_text(t), "Night Drive  2:05   \u00b7   Umbra   (Tides)");
  t->length = 61.0;
  EXPECT_EQ(track_row_text(t), "Night Drive  1:01   \u00b7   Umbra   (Tides)")
      << "the record's own length comes first";
  // The key still holds 125.9, yet no time is expected. A length set to zero therefore counts as
  // known and hides the time, unlike a length that was not set at all.
  t->length = 0.0;
  t->artist = "";
  EXPECT_EQ(track_row_text(t), "Night Drive   (Tides)") << "no length, no artist";
}

TEST(SoundtrackSection, HeadRowShowsTheSongPlayingNowAndNextTrackMovesOn) {
  SongShelf shelf({"Umbra - Calm [Menu].wav", "Still [Menu].wav"});
  MusicPlayback& m = shelf.playback();
  // The shelf is declared before the rig, so the music outlives the screen that listens to it. The
  // other tests keep the same order.
  OptionsRig rig({}, shelf.music.get());
  rig.open(OptionsHost::Title, "audio");
  SoundtrackSection* sec = section(rig);
  ASSERT_NE(sec, nullptr);
  ASSERT_NE(sec->now_playing(), nullptr);
  ASSERT_NE(sec->next_button(), nullptr);
  EXPECT_EQ(sec->now_playing()->text(), "Nothing playing");
  EXPECT_EQ(sec->next_button()->text(), "Next Track");
  EXPECT_GE(sec->next_button()->combined_minimum_size().x, 150.0f);
  EXPECT_GE(sec->next_button()->combined_minimum_size().y, 44.0f);

  // Until some context is asked for there is nothing to move on to, and the button says so.
  EXPECT_TRUE(sec->next_button()->disabled());
  // Pressing a disabled button must do nothing. The twenty frames give a song wrongly started by
  // it time to show up.
  sec->next_button()->press();
  for (int i = 0; i < 20; ++i) shelf.frame();
  EXPECT_EQ(m.current(), nullptr);
  EXPECT_EQ(sec->now_playing()->text(), "Nothing playing");

  // Steps the shelf until another song is current, for at most 200 frames of 0.01 each. Running
  // out of frames is not reported here, so the caller has to check m.current() afterwards.
  auto until_changed = [&](const TrackRef& from) {
    for (int i = 0; i < 200 && m.current() == from; ++i) shelf.frame(0.01);
  };
  m.play_context("menu");
  until_changed(nullptr);
  ASSERT_NE(m.current(), nullptr);
  EXPECT_FALSE(sec->next_button()->disabled()) << "a song plays: Next Track can move on";
  EXPECT_EQ(sec->now_playing()->text(), m.describe(m.current()));
  // Both songs carry the menu tag and either may start first, so the expected text depends on
  // which one plays. Calm has an artist in its file name and gets a second line; Still has none.
  EXPECT_EQ(sec->now_playing()->text(), shelf.playing() == "Calm" ? "Calm  0:05\nUmbra" : "Still  0:05");

  // Holds its own reference to the first song, so it can still be compared and described after
  // playback has moved on.
  TrackRef first = m.current();
  sec->next_button()->press();
  until_changed(first);
  ASSERT_NE(m.current(), first) << "Next Track starts another song";
  EXPECT_EQ(sec->now_playing()->text(), m.describe(m.current()));
  EXPECT_NE(sec->now_playing()->text(), m.describe(first));
}

TEST(SoundtrackSection, ListsTheThreeGroupsInLibraryOrder) {
  Songs s;
  s.add(s.soundtrack / "Calm [Menu].ogg");
  s.add(s.soundtrack / "[BOSS] [BLACKOUT] Dark.ogg");
  s.add(s.soundtrack / "Rush [Wave].ogg");
  s.add(s.user / "Mine [Shop].ogg");
  Music m(s.desc());
  // The scan comes before the screen is opened, so the section finds the four songs when it first
  // fills its list.
  m.library().rescan();
  ASSERT_EQ(m.library().tracks().size(), 4u);
  OptionsRig rig({}, &m);
  rig.open(OptionsHost::Title, "audio");

  SoundtrackSection* sec = section(rig);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(sec->heading()->text(), "Soundtrack  (4 tracks)");
  // Each song gives two labels, its title and then its places, and each group heading gives one.
  // Four songs and two headings make the ten texts below; the game's ordinary songs come first and
  // have no heading in this list.
  std::vector<std::string> list = label_texts(sec->track_list());
  const std::vector<std::string> want = {
      "Calm",       "menu", "Rush",       "wave", "Boss Themes  (1)", "Dark", boss_name("the_blackout"),
      "Your Music  (1)", "Mine", "shop"};
  EXPECT_EQ(list, want);
  EXPECT_TRUE(sec->status()->text().empty());
  EXPECT_EQ(find<Button>(sec->track_list(), "Remove"), nullptr) << "Remove is for the browser's songs";

  // The folder in this sentence comes from the library, because it depends on the paths given in
  // the MusicDesc.
  std::string how = find<Label>(sec, "HowTo")->text();
  EXPECT_EQ(how, "Add your own songs: put MP3, OGG or WAV files in " + m.library().user_music_place() +
                     ", then press Check for New Music. Tags work the same as the game's songs, so [BOSS] "
                     "[BLACKOUT] in a name makes a boss theme.");
}

// No song is added and no scan is run, so the list must hold a single line of text and no group
// headings.
TEST(SoundtrackSection, EmptyLibrarySaysSo) {
  Songs s;
  Music m(s.desc());
  OptionsRig rig({}, &m);
  rig.open(OptionsHost::Title, "audio");
  SoundtrackSection* sec = section(rig);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(sec->heading()->text(), "Soundtrack  (0 tracks)");
  EXPECT_EQ(label_texts(sec->track_list()), std::vector<std::string>{"No music yet."});
}

TEST(SoundtrackSection, CheckForNewMusicRefillsTheListAndReports) {
  Songs s;
  s.add(s.soundtrack / "Calm [Menu].ogg");
  Music m(s.desc());
  m.library().rescan();
  OptionsRig rig({}, &m);
  rig.open(OptionsHost::Title, "audio");
  SoundtrackSection* sec = section(rig);
  ASSERT_NE(sec, nullptr);
  ASSERT_NE(sec->check_button(), nullptr);
  ASSERT_NE(sec->folder_button(), nullptr);
  EXPECT_EQ(sec->add_button(), nullptr);

  // Nothing has been added since the scan, so this first press reports no news. Its other effect
  // is to create the user folder that the next step fills.
  sec->check_button()->press();
  EXPECT_EQ(sec->status()->text(), "No new music found.");
  EXPECT_TRUE(fs::is_directory(s.user)) << "the check makes the folder to put songs in";

  for (const char* n : {"A.ogg", "B.ogg", "C.ogg", "D.ogg"}) s.add(s.user / n);
  sec->check_button()->press();
  // The frame lets the replaced rows leave the tree. Counting labels before it could include old
  // and new rows together.
  rig.frame();
  EXPECT_EQ(sec->status()->text(), "4 new songs: A, B, C, and 1 more.");
  EXPECT_EQ(sec->heading()->text(), "Soundtrack  (5 tracks)");
  EXPECT_TRUE(has_text(sec->track_list(), "Your Music  (4)"));
  // Two labels for Calm, one for the group heading and two for each of the four new songs make
  // eleven.
  EXPECT_EQ(label_texts(sec->track_list()).size(), 2u + 1u + 8u) << "old rows are gone after the frame";
}

// Goes through three phones in turn: Android without permission, Android with permission but no
// place for a folder, and iOS. Each has its own Music and rig, so no status text carries over.
TEST(SoundtrackSection, PhonesHaveNoFolderButtonAndAndroidAsksFirst) {
  Songs s;
  s.permission = false;
  MusicDesc d = s.desc();
  d.android = true;
  Music m(d);
  OptionsRig rig({.is_mobile = true}, &m);
  // The platform is set in two places, d.android for the music side and ctx.android for the
  // screen. Both are set before the tab is opened.
  rig.ctx.android = true;
  rig.open(OptionsHost::Title, "audio");
  SoundtrackSection* sec = section(rig);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(sec->folder_button(), nullptr);
  ASSERT_NE(sec->check_button(), nullptr);
  sec->check_button()->press();
  EXPECT_EQ(s.asked, 1);
  EXPECT_EQ(sec->status()->text(), "Allow access to your music, then press Check for New Music again.");

  // Granted, but the phone has no music folder to make one in.
  s.permission = true;
  MusicDesc nowhere = s.desc();
  nowhere.android = true;
  // With neither a system music folder nor a data folder the check ends without a folder, which
  // selects the longer Android text.
  nowhere.system_music_dir.reset();
  nowhere.data_dir.clear();
  Music m2(nowhere);
  OptionsRig rig2({.is_mobile = true}, &m2);
  rig2.ctx.android = true;
  rig2.open(OptionsHost::Title, "audio");
  section(rig2)->check_button()->press();
  EXPECT_EQ(section(rig2)->status()->text(),
            "No new music. Make a folder named Umbrakin inside Music, put songs in it, then check again.");

  Music m3(s.desc());
  OptionsRig rig3({.is_mobile = true}, &m3);
  rig3.ctx.ios = true;
  rig3.open(OptionsHost::Title, "audio");
  EXPECT_EQ(section(rig3)->folder_button(), nullptr);
  EXPECT_NE(section(rig3)->check_button(), nullptr);
}

TEST(SoundtrackSection, WebBuildAddsAndRemovesThePlayersSongs) {
  Songs s;
  s.add(s.soundtrack / "Calm [Menu].ogg");
  // Holds the callback that the picker was given, so the test can play the browser's part and hand
  // over files at a moment it chooses.
  std::function<void(std::vector<MusicDesc::WebFile>)> deliver;
  MusicDesc d = s.desc();
  d.web = true;
  d.open_web_picker = [&](auto cb) { deliver = std::move(cb); };
  Music m(d);
  m.library().rescan();
  OptionsRig rig({.is_web = true}, &m);
  rig.open(OptionsHost::Title, "audio");
  SoundtrackSection* sec = section(rig);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(sec->check_button(), nullptr);
  EXPECT_EQ(sec->folder_button(), nullptr);
  ASSERT_NE(sec->add_button(), nullptr);
  EXPECT_EQ(find<Label>(sec, "HowTo")->text(),
            "Add your own songs: pick MP3, OGG or WAV files with Add Music. They're kept in this browser. Tags work "
            "the same as the game's songs, so [BOSS] [BLACKOUT] in a name makes a boss theme.");

  sec->add_button()->press();
  ASSERT_TRUE(deliver);
  // Pressing the button only opened the picker; the song arrives with this call. Its two bytes
  // aren't audio, and the title and the shop tag come from the file name.
  deliver({{"Mine [Shop].ogg", std::vector<uint8_t>{1, 2}}});
  rig.frame();
  EXPECT_EQ(sec->status()->text(), "1 new song: Mine.");
  EXPECT_EQ(sec->heading()->text(), "Soundtrack  (2 tracks)");
  Button* remove = find<Button>(sec->track_list(), "Remove");
  ASSERT_NE(remove, nullptr);
  // A picked song is kept under the data folder with its own file name. Remove has to delete this
  // file as well as the row.
  fs::path stored = s.dir.data() / std::string(MUSIC_WEB_DIR) / "Mine [Shop].ogg";
  ASSERT_TRUE(fs::exists(stored));

  remove->press();
  // The button goes away with its row, so remove must not be used after this frame.
  rig.frame();
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_EQ(sec->heading()->text(), "Soundtrack  (1 tracks)");
  EXPECT_EQ(find<Button>(sec->track_list(), "Remove"), nullptr);
  EXPECT_FALSE(has_text(sec->track_list(), "Your Music  (1)"));
}

TEST(SoundtrackSection, StopsListeningWhenItsTabIsRebuiltOrTheScreenCloses) {
  Songs s;
  Music m(s.desc());
  // Whatever else follows the library, the section listens on top of it.
  const size_t own = m.library().tracks_changed.connection_count();
  OptionsRig rig({}, &m);
  rig.open(OptionsHost::Title, "audio");
  EXPECT_EQ(m.library().tracks_changed.connection_count(), own + 1);
  EXPECT_EQ(m.playback().track_changed.connection_count(), 1u);
  rig.screen->build_tab("audio");
  // The old section lets go of its connections when it leaves the tree, so the counts are read
  // after a frame. Right after build_tab both sections could still be connected.
  rig.frame();
  EXPECT_EQ(m.library().tracks_changed.connection_count(), own + 1) << "only the new section listens";
  EXPECT_EQ(m.playback().track_changed.connection_count(), 1u) << "only the new now-playing text listens";
  s.add(s.soundtrack / "Late.ogg");
  // Called on the library and not through the button, so the heading can reach one track only if
  // the new section hears the library's signal.
  m.library().check_for_new_music();
  EXPECT_EQ(section(rig)->heading()->text(), "Soundtrack  (1 tracks)");

  rig.screen->close();
  rig.frame();
  // Back to the count from before the screen was opened. A connection left over here would make
  // the last check call into a section that is gone.
  EXPECT_EQ(m.library().tracks_changed.connection_count(), own);
  EXPECT_EQ(m.playback().track_changed.connection_count(), 0u);
  m.library().check_for_new_music();  // nothing left to refill
}
