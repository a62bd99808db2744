/*
 * Checks the playtest log, which follows a run and writes a Markdown and a JSON report when it
 * ends. The earlier tests attach a log by hand to a driven game screen and call its hooks
 * themselves: start, then a wave, then hits, kills and shop events, then finish. A wave's numbers
 * gather in an open entry, which moves to the run's list when the next wave begins or the run
 * finishes. The later tests use a developer run, where the game makes the log and calls the hooks.
 */
#include "game/run/playtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dev_run.h"
#include "game/audio/music.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/files.h"
#include "platform/json_file.h"
#include "run_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::RunFixture;
using umbra::testing::TempDir;

namespace {

// A log over a driven screen, writing into a fresh folder at a fixed time.
struct LogRig {
  // Order matters here: members are destroyed last to first, so the log goes while the run it
  // follows and the folder it writes to still exist.
  TempDir tmp;
  RunFixture f;
  std::unique_ptr<Playtest> log;

  LogRig() {
    // The fixed clock lets tests spell out whole file names.
    log = std::make_unique<Playtest>(
        f.m->run(), PlaytestDesc{.dir = (tmp.root() / "playtests").string(), .clock = [] { return std::string("2026-03-01 14:05:09"); }});
  }
  // The director's own wave start, then the log's.
  void begin_wave() {
    // The run has to move to its next wave first, because the log's new entry is numbered from the
    // run. Calling begin_wave() again closes the entry before it.
    f.m->run().start_wave();
    log->wave_started();
  }
};

// Built outside the tree, with just the two fields that the kill tallies are checked by.
std::unique_ptr<Enemy> make_thought(std::string kind, bool elite = false) {
  auto e = std::make_unique<Enemy>();
  e->kind = std::move(kind);
  e->elite = elite;
  return e;
}

// Keeps blank lines and copes with a last line that has no newline, while a final newline adds no
// empty entry: "a\n\nb\n" gives "a", "" and "b". The report test finds lines by index, so dropping
// blanks would shift them all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// A known id becomes its display name, and an "(elite)" suffix is carried over. A source with
// another suffix, such as "(beam)", comes back unchanged, id included, as does text that isn't an
// id. An empty source is "unknown".
TEST(PlaytestNames, SourcesResultTagsAndOffers) {
  struct Case {
    std::string_view source, name;
  };
  const Case sources[] = {
      {"", "unknown"},
      {"earworm (elite)", "Earworm (elite)"},
      {"stray_thought", "Stray Thought"},
      {"the_blackout (time ran out)", "the_blackout (time ran out)"},
      {"stray_thought (beam)", "stray_thought (beam)"},
      {"something odd", "something odd"},
  };
  for (const Case& c : sources) EXPECT_EQ(Playtest::source_name(c.source), c.name) << c.source;

  const std::pair<std::string_view, std::string_view> tags[] = {
      {"died", "died"},       {"won", "won"},         {"quit to menu", "quit"},
      {"restarted", "restart"}, {"closed the game", "closed"}, {"abandoned", "ended"},
  };
  for (auto [result, tag] : tags) EXPECT_EQ(Playtest::result_tag(result), tag) << result;

  EXPECT_EQ(Playtest::offer_text(Offer{.kind = "weapon", .id = "outburst", .cost = 31}), "Outburst (31)");
  EXPECT_EQ(Playtest::offer_text(Offer{.kind = "item", .id = "thick_eyelid", .cost = 12}),
            data::item_name("thick_eyelid") + " (12)");
}

// Hooks called before start() do nothing, and the early finish() neither creates the folder nor
// uses up the run: start() still works afterwards. With the run started but no wave open, a hit is
// dropped from the run's totals as well as from the waves.
TEST(PlaytestHooks, NothingBeforeStartOrOutsideAWave) {
  LogRig r;
  auto e = make_thought("stray_thought");
  r.log->wave_started();
  r.log->frame(0.1f);
  r.log->killed(e.get());
  r.log->hurt(3.0, "earworm");
  r.log->finish("died");
  EXPECT_FALSE(r.log->started());
  EXPECT_FALSE(r.log->wave_open());
  EXPECT_FALSE(std::filesystem::exists(r.tmp.root() / "playtests"));

  r.log->start(false);
  r.log->hurt(3.0, "earworm");  // no wave is open yet
  ordered_json run = r.log->run_json();
  EXPECT_TRUE(run["damage_by_source"].empty());
  EXPECT_TRUE(run["waves"].empty());
}

// Three frames last 0.116 s in total. With two thoughts alive that makes 0.232 crowd-seconds, the
// running sum kept in the open entry; the closed entry swaps it for an average. A frame of 16 ms
// counts as normal, 40 ms as slow, and 60 ms as both slow and very slow.
TEST(PlaytestWave, FramesCrowdHealthAndKills) {
  LogRig r;
  r.log->start(false);
  r.begin_wave();
  ASSERT_TRUE(r.log->wave_open());

  r.f.m->spawn_enemy("stray_thought", {300, 300});
  r.f.m->spawn_enemy("stray_thought", {400, 300});
  r.log->frame(0.016f);
  r.log->frame(0.040f);  // slow
  r.log->frame(0.060f);  // slow and very slow
  // Set before the hits because hurt() is given an amount and a source but no health, which the
  // log has to read from the player.
  r.f.m->player->hp = 5.0f;
  r.log->hurt(4.0, "earworm (elite)");
  r.log->hurt(2.5, "earworm (elite)");
  // A hit of 0 still counts: it brings hits to 3 and leaves an "unknown" entry of 0.0 while the
  // damage stays at 4 + 2.5 = 6.5.
  r.log->hurt(0.0, "");
  r.log->ability("recall");
  r.log->ability("forget");
  r.log->ability("forget");
  auto blackout = make_thought("the_blackout");
  auto unforgettable = make_thought("the_unforgettable");
  auto elite = make_thought("stray_thought", true);
  auto odd = make_thought("not_a_kind");
  r.log->killed(blackout.get());
  r.log->killed(unforgettable.get());
  r.log->killed(elite.get());
  r.log->killed(odd.get());
  // A null thought is ignored and adds nothing to the tallies.
  r.log->killed(nullptr);

  ordered_json open = r.log->open_wave_json();
  EXPECT_NEAR(open["crowd_seconds"].get<double>(), 2 * 0.116, 1e-6);
  EXPECT_EQ(open["crowd_peak"], 2);

  r.begin_wave();  // closes the first entry
  ordered_json run = r.log->run_json();
  ASSERT_EQ(run["waves"].size(), 1u);
  const ordered_json& w = run["waves"][0];
  EXPECT_EQ(w["wave"], 1);
  EXPECT_FALSE(w["boss_wave"].get<bool>());
  EXPECT_EQ(w["frames"], 3);
  EXPECT_EQ(w["slow_frames"], 2);
  EXPECT_EQ(w["very_slow_frames"], 1);
  EXPECT_DOUBLE_EQ(w["worst_frame_ms"].get<double>(), 60.0);
  EXPECT_DOUBLE_EQ(w["time"].get<double>(), 0.1);
  EXPECT_FALSE(w.contains("crowd_seconds"));
  // 0.232 crowd-seconds over a wave rounded to 0.1 s.
  EXPECT_DOUBLE_EQ(w["crowd_average"].get<double>(), 2.3);
  EXPECT_EQ(w["hits"], 3);
  EXPECT_DOUBLE_EQ(w["damage_taken"].get<double>(), 6.5);
  EXPECT_DOUBLE_EQ(w["damage_by_source"]["Earworm (elite)"].get<double>(), 6.5);
  EXPECT_DOUBLE_EQ(w["damage_by_source"]["unknown"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(w["hp_low"].get<double>(), 5.0);
  EXPECT_EQ(w["hp_max"], 20);
  EXPECT_EQ(w["recall"], 1);
  EXPECT_EQ(w["forget"], 2);
  EXPECT_EQ(w["kills"]["The Blackout"], 1);
  EXPECT_EQ(w["kills"]["The Unforgettable"], 1);
  // The elite is counted under its ordinary name and once more in elites, so the two numbers
  // overlap. A kind with no display name keeps its raw id, as the next line shows.
  EXPECT_EQ(w["kills"]["Stray Thought"], 1);
  EXPECT_EQ(w["kills"]["not_a_kind"], 1);
  EXPECT_EQ(w["elites"], 1);
  EXPECT_EQ(r.log->open_wave_json()["wave"], 2);
}

// Health can be below zero when the fatal hit is reported, so the low mark is held at 0. finish()
// closes the open wave, which is why waves[0] exists without a second wave. The killing blow is
// the source of the last hit, named here because the run ended in a death.
TEST(PlaytestWave, HealthNeverLowBelowZeroAndKillingBlow) {
  LogRig r;
  r.log->start(false);
  r.begin_wave();
  r.f.m->player->hp = -3.0f;
  r.log->hurt(9.0, "stray_thought");
  r.log->finish("died");
  ordered_json run = r.log->run_json();
  EXPECT_DOUBLE_EQ(run["waves"][0]["hp_low"].get<double>(), 0.0);
  EXPECT_EQ(run["killed_by"], "Stray Thought");
  EXPECT_NE(r.log->markdown().find("- **Killing blow:** Stray Thought\n"), std::string::npos);
}

TEST(PlaytestSongs, RepeatsInARowListedOnce) {
  LogRig r;
  r.log->song_started("Before");  // not started yet
  r.log->start(false);
  // A title is dropped when it matches the last one listed or is empty. The final A is kept
  // because B came between, so the list can hold the same song more than once.
  for (std::string_view t : {"A", "A", "", "B", "A"}) r.log->song_started(t);
  EXPECT_EQ(r.log->run_json()["songs"], (ordered_json{"A", "B", "A"}));
}

TEST(PlaytestSongs, SongsStartedDuringTheRunJoinTheReport) {
  LogRig r;
  MusicDesc quiet;
  quiet.has_display = false;
  Music music(quiet);
  // The music has to be in the context before start(), so that the log can follow its track
  // changes. No test code calls song_started() here.
  r.f.ctx.music = &music;
  r.log->start(false);
  auto track = [](const char* title) { return std::make_shared<Track>(Track{.title = title}); };
  music.playback().track_changed.emit(track("Wave One"));
  music.playback().track_changed.emit(track("Shop Song"));
  EXPECT_EQ(r.log->run_json()["songs"], (ordered_json{"Wave One", "Shop Song"}));
}

// Plays two waves, the first followed by a shop with one purchase and one reroll. The hooks are
// called in the order a shop visit takes: wave_ended, offers_rolled, bought, then rerolled ahead
// of the new offers.
TEST(PlaytestShop, RollsPurchasesAndRerolls) {
  LogRig r;
  GameScreen& m = *r.f.m;
  r.log->start(false);
  r.begin_wave();
  m.run().set_purse(40);
  m.run().shop().offers = {Offer{.kind = "weapon", .id = "outburst", .cost = 30}, Offer{.kind = "item", .id = "thick_eyelid", .cost = 10}};
  r.log->wave_ended();
  r.log->offers_rolled();
  // Tells the log alone and takes no money from the purse.
  r.log->bought(m.run().shop().offers[1]);
  r.log->rerolled(2);
  m.run().shop().offers = {Offer{.kind = "weapon", .id = "gaze_bolt", .cost = 20}};
  r.log->offers_rolled();
  r.begin_wave();  // a wave that ends without a shop roll
  r.log->finish("quit to menu");

  ordered_json run = r.log->run_json();
  const ordered_json& shop = run["waves"][0]["shop"];
  // Each roll is its own list, the reroll last. Take care when adding offers here: the JSON
  // library reads braces holding nothing but pairs that start with a string as an object. The
  // single entry in the second list is what keeps this an array of arrays.
  EXPECT_EQ(shop["offers"], (ordered_json{{"Outburst (30)", data::item_name("thick_eyelid") + " (10)"}, {"Gaze Bolt (20)"}}));
  EXPECT_EQ(shop["bought"], (ordered_json{data::item_name("thick_eyelid") + " (10)"}));
  EXPECT_EQ(shop["rerolls"], 1);
  EXPECT_EQ(shop["reroll_spent"], 2);
  // Spending is the purchase of 10 plus the reroll of 2, while banked keeps the 40 held when the
  // wave ended.
  EXPECT_EQ(shop["spent"], 12);
  EXPECT_EQ(run["waves"][0]["banked"], 40);

  std::string md = r.log->markdown();
  EXPECT_NE(md.find("**After wave 1**: bought " + data::item_name("thick_eyelid") + " (10)\n- Offered: Outburst (30), " +
                    data::item_name("thick_eyelid") + " (10)\n- Reroll 1: Gaze Bolt (20)\n\n"),
            std::string::npos);
  EXPECT_EQ(md.find("**After wave 2**"), std::string::npos);  // no roll, not listed
}

// A roll is enough for the shop to be listed, even when nothing was bought from it.
TEST(PlaytestShop, NothingBoughtShowsNothing) {
  LogRig r;
  r.f.m->run().shop().offers = {Offer{.kind = "weapon", .id = "outburst", .cost = 30}};
  r.log->start(false);
  r.begin_wave();
  r.log->offers_rolled();
  r.log->finish("died");
  EXPECT_NE(r.log->markdown().find("**After wave 1**: bought nothing\n- Offered: Outburst (30)\n"), std::string::npos);
}

TEST(PlaytestReport, FilesNamesAndMarkdown) {
  LogRig r;
  GameScreen& m = *r.f.m;
  m.run().set_level(2);
  r.log->start(false);
  // Each call closes the wave before it, and finish() closes the seventh, which gives the seven
  // entries expected below.
  for (int w = 0; w < 7; ++w) r.begin_wave();
  m.player->hp = 0.0f;
  r.log->hurt(3.0, "earworm");
  // The JSON rounds 125.46 to 125.5, while the Markdown drops the fraction and prints 125 s as
  // 2:05.
  m.run().totals().time = 125.46f;
  m.run().totals().kills = 42;
  m.run().totals().memories = 77;
  // Comes after the hit but before finish(). Wave 7's row therefore reads 0 / 26: the low mark
  // stays at the hit's 0, while the maximum is the one reached with the item, up from 20.
  m.player->apply_item("thick_eyelid");
  r.log->finish("died");
  r.log->finish("won");  // only the first finish acts

  // The name joins the time, with its space and colons replaced, the level, the short result tag
  // and the wave reached.
  std::filesystem::path md = r.tmp.root() / "playtests" / "2026-03-01_14-05-09_L2_died-w7.md";
  std::filesystem::path js = r.tmp.root() / "playtests" / "2026-03-01_14-05-09_L2_died-w7.json";
  ASSERT_TRUE(std::filesystem::exists(md));
  ASSERT_TRUE(std::filesystem::exists(js));
  EXPECT_EQ(r.log->md_path(), md.string());

  std::optional<ordered_json> j = read_json_file(js);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["result"], "died");
  EXPECT_EQ((*j)["reached_wave"], 7);
  EXPECT_DOUBLE_EQ((*j)["time"].get<double>(), 125.5);
  EXPECT_EQ((*j)["waves"].size(), 7u);
  EXPECT_EQ((*j)["weapons"], (ordered_json{"Gaze Bolt"}));
  EXPECT_EQ((*j)["items"], (ordered_json{data::item_name("thick_eyelid")}));
  EXPECT_EQ((*j)["killed_by"], "Earworm");
  EXPECT_EQ((*j)["continued_from_wave"], 0);
  // Two-space indentation.
  EXPECT_EQ(TempDir::read(js).substr(0, 15), "{\n  \"started\": ");

  std::vector<std::string> lines = lines_of(TempDir::read(md));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "# Playtest: Died at wave 7");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "- **When:** 2026-03-01 14:05:09");
  EXPECT_EQ(lines[3], "- **Level:** 2  \u00b7  **Starting weapon:** Gaze Bolt");
  EXPECT_EQ(lines[4], "- **Time:** 2:05  \u00b7  **Kills:** 42  \u00b7  **Memories:** 77");
  EXPECT_EQ(lines[5], "- **Killing blow:** Earworm");
  EXPECT_EQ(lines[6], "- **Weapons:** Gaze Bolt");
  EXPECT_EQ(lines[8], "- **Songs:** none");
  EXPECT_EQ(lines[10], "## Waves");
  // Twelve columns, so a new column has to be added to this line and to the row below. The seven
  // wave rows follow directly, which puts wave 7 at index 20.
  EXPECT_EQ(lines[13], "|---|---|---|---|---|---|---|---|---|---|---|---|");
  EXPECT_EQ(lines[20], "| 7 | 0.0s | 0 | 3 | 0 / 26 | 0 | 0 | 0 | 0 | 0 / 0 | 0.0 / 0 | 0 (0 ms) |");
  std::string text = TempDir::read(md);
  EXPECT_NE(text.find("## Damage Taken by Source\n\n- Earworm: 3\n"), std::string::npos);
  // The heading is written even though no shop was rolled, and nothing follows it.
  EXPECT_TRUE(text.ends_with("## Shops\n\n"));
}

// A continued run starts from the saved wave number, so the next wave is 4. Damage is listed from
// largest to smallest, putting the 5 ahead of the 2 that came first. The run was quit, so no
// killing blow is named in spite of the hits.
TEST(PlaytestReport, ContinuedQuitRunAndDamageOrder) {
  LogRig r;
  GameScreen& m = *r.f.m;
  m.run().set_wave(3);
  m.run().totals().bosses = 1;
  r.log->start(true);
  r.begin_wave();
  r.log->hurt(2.0, "earworm");
  r.log->hurt(5.0, "stray_thought");
  r.log->finish("quit to menu");
  std::string md = r.log->markdown();
  // The file name uses the short tag "quit", while the heading spells out the whole result with
  // capitals.
  EXPECT_TRUE(r.log->md_path().ends_with("_quit-w4.md"));
  EXPECT_NE(md.find("# Playtest: Quit To Menu at wave 4\n"), std::string::npos);
  EXPECT_NE(md.find("- **Continued** from the shop after wave 3\n"), std::string::npos);
  EXPECT_NE(md.find("  \u00b7  **Bosses beaten:** 1\n"), std::string::npos);
  EXPECT_NE(md.find("- Stray Thought: 5\n- Earworm: 2\n"), std::string::npos);
  EXPECT_EQ(md.find("Killing blow"), std::string::npos);
}

// A failed write still finishes the log. md_path() stays empty, which is how a caller can tell
// that no report was saved, but base_name() and markdown() remain usable. A debug run is marked in
// both the name and the text.
TEST(PlaytestReport, DebugRunAndUnwritableFolder) {
  TempDir tmp;
  RunFixture f;
  // The report folder's place is taken by a file: nothing can be written.
  tmp.write(tmp.root() / "blocked", "x");
  Playtest log(f.m->run(), PlaytestDesc{.dir = (tmp.root() / "blocked").string(), .clock = [] { return std::string("2026-03-01 14:05:09"); }});
  f.m->run().set_debug_run(true);
  log.start(false);
  f.m->run().start_wave();
  log.wave_started();
  log.finish("quit to menu");
  EXPECT_TRUE(log.finished());
  EXPECT_EQ(log.md_path(), "");
  EXPECT_EQ(log.base_name(), "2026-03-01_14-05-09_L0_quit-w1_debug");
  EXPECT_NE(log.markdown().find("**Starting weapon:** Gaze Bolt  \u00b7  **Debug run**\n"), std::string::npos);
}

// --- the game screen keeps its own log ---------------------------------------------

// A developer build's game screen (or, with false, a normal build's).
struct DevRun : umbra::testing::DevRun {
  explicit DevRun(bool developer) : umbra::testing::DevRun({.developer = developer}) {}
};

// Here the hooks are reached through the game: frames by running it, the hit through the screen's
// own handler, and the end through quit_to_menu().
TEST(PlaytestInRun, DeveloperRunIsFollowedAndWrittenOnQuit) {
  DevRun r(true);
  Signal<> closing;
  // Connected before start(), so that the run can listen for the window closing.
  r.ctx.close_requested = &closing;
  r.start();
  ASSERT_TRUE(r.m->run().playtest());
  r.run(2.0f);
  ordered_json open = r.m->run().playtest()->open_wave_json();
  EXPECT_EQ(open["wave"], 1);
  // A loose bound: two seconds should give well over 100 frames, and an exact count would tie the
  // test to the step rate.
  EXPECT_GE(open["frames"].get<int>(), 100);
  r.m->on_player_hurt(2.0f, "earworm", false);
  r.m->run().quit_to_menu();
  ASSERT_TRUE(r.m->run().playtest()->finished());
  EXPECT_TRUE(r.m->run().playtest()->md_path().ends_with("_L1_quit-w1.md"));
  EXPECT_TRUE(std::filesystem::exists(r.tmp.root() / "playtests"));
  // The result must stay as it was, not turn into "closed the game".
  closing.emit();  // already finished: nothing more
  EXPECT_EQ(r.m->run().playtest()->run_json()["result"], "quit to menu");
}

// The trailing slash in the expected paths is needed, since path comparison treats "playtests/"
// and "playtests" as different.
TEST(PlaytestInRun, ReportsGoToTheProjectsPlaytestsFolder) {
  DevRun r(true);
  r.start();
  ASSERT_TRUE(r.m->run().playtest());
  EXPECT_EQ(std::filesystem::path(r.m->run().playtest()->report_dir()), r.tmp.root() / "playtests/");
  // Removed before the second log is built, so that its folder falls back to the developer root.
  // This changes the environment of the whole test process, not just of this test.
  unsetenv("UMBRAKIN_RESOURCES");
  Playtest unset(r.m->run());
  EXPECT_EQ(std::filesystem::path(unset.report_dir()), files::developer_root() / "playtests/");
}

TEST(PlaytestInRun, ClosingTheWindowFinishesTheReport) {
  DevRun r(true);
  Signal<> closing;
  r.ctx.close_requested = &closing;
  r.start();
  r.run(0.5f);
  closing.emit();
  ASSERT_TRUE(r.m->run().playtest()->finished());
  EXPECT_EQ(r.m->run().playtest()->run_json()["result"], "closed the game");
}

// Running out of time takes the run to the shop, while the wave's entry stays open so that rolls
// and purchases can still be added to it. The purse of 500 covers both the reroll and the
// purchase.
TEST(PlaytestInRun, ShopHooksFollowTheDirector) {
  DevRun r(true);
  r.start();
  GameScreen& m = *r.m;
  m.run().set_time_left(0.0f);
  r.run(0.1f);
  ASSERT_EQ(m.run().state(), RunState::SHOP);
  m.run().set_purse(500);
  // The reroll comes before the purchase, so offers[0] belongs to the second roll and two rolls
  // are logged.
  m.run().reroll();
  m.run().buy(0);
  ordered_json shop = m.run().playtest()->open_wave_json()["shop"];
  EXPECT_EQ(shop["offers"].size(), 2u);
  EXPECT_EQ(shop["rerolls"], 1);
  ASSERT_EQ(shop["bought"].size(), 1u);
  // A sold offer keeps its place in the list, so its name and cost can still be read here.
  EXPECT_EQ(shop["bought"][0], Playtest::offer_text(m.run().shop().offers[0]));
  EXPECT_EQ(shop["spent"], m.run().shop().offers[0].cost + shop["reroll_spent"].get<int>());
  m.run().buy(0);  // already sold: no second purchase
  EXPECT_EQ(m.run().playtest()->open_wave_json()["shop"]["bought"].size(), 1u);
}

// A normal build makes no log, and neither does a driven screen, which is why LogRig has to attach
// its own.
TEST(PlaytestInRun, NoLogOutsideDeveloperBuildsOrInDrivenMode) {
  DevRun plain(false);
  plain.start();
  EXPECT_FALSE(plain.m->run().playtest());
  RunFixture driven;
  EXPECT_FALSE(driven.m->run().playtest());
  EXPECT_FALSE(Playtest::enabled(driven.m->run()));
}

}  // namespace
