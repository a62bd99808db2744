// The run director's economy: the shop's operations, the saved run and the
// run record.
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/playtest.h"
#include "game/run/run_director.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "platform/saturating.h"

namespace umbra {

// The run as the shop sees it.
class DirectorShopHost final : public ShopHost {
 public:
  // Holds nothing but the reference, so each shop operation builds its own host on the stack and
  // drops it on return.
  explicit DirectorShopHost(RunDirector& run) : run_(run) {}
  int shards() const override { return run_.purse_; }
  void spend_shards(int amount) override { run_.purse_ = sat_sub(run_.purse_, amount); }
  int weapons_held() const override { return int(run_.player_.weapons.size()); }
  bool give_weapon(std::string_view id) override { return run_.give_weapon(id); }
  void apply_item(std::string_view key) override { run_.player_.apply_item(key); }
  bool autostart() const override { return run_.autostart_; }
  bool affordable_offers_setting() const override {
    const Settings* s = run_.context_.settings;
    // Without a settings service the offers behave as if the setting were on.
    return s ? s->v(settings::AFFORDABLE_OFFERS) : true;
  }
  bool unlock_weapon(std::string_view id) override {
    Profile* p = run_.context_.profile;
    // Without a profile nothing can be unlocked, so the shop gets false.
    return p && p->unlock_weapon(id);
  }
  void discover(std::string_view category, std::string_view id) override {
    if (Profile* p = run_.context_.profile) p->discover(category, id);
  }
  void play_sfx(std::string_view id) override { run_.host_.play_sfx(id); }
  void rebuild_shop_screen() override { run_.shop_changed.emit(); }
  void save_run() override { run_.save_run(); }
  Rng& shop_rng() override { return run_.rng_; }

 private:
  RunDirector& run_;
};

// --- the shop -----------------------------------------------------------------------------

bool RunDirector::give_weapon(std::string_view id) {
  // A refused weapon returns before the discovery, so the profile learns only of weapons the
  // creature really took.
  if (!player_.add_weapon(id)) return false;
  if (autostart_ && context_.profile) context_.profile->discover("weapons", id);
  return true;
}

bool RunDirector::weapons_full() const { return int(player_.weapons.size()) >= Player::MAX_WEAPONS; }

bool RunDirector::afford_only() const {
  // The host can change the run, so it takes a non-const reference. The cast keeps this query
  // const, which holds only while Shop::afford_only just reads through the host.
  DirectorShopHost host(const_cast<RunDirector&>(*this));
  return shop_.afford_only(host);
}

void RunDirector::draw_offers() {
  DirectorShopHost host(*this);
  shop_.wave = wave_;
  shop_.draw_offers(host);
  if (playtest_) playtest_->offers_rolled();
}

bool RunDirector::card_sold(int i) const {
  // An index outside the offers counts as unsold, so callers may ask before the shop has checked
  // the index.
  return i >= 0 && i < int(shop_.offers.size()) && shop_.offers[size_t(i)].sold;
}

// The shop tells no one what a press did; the log learns it from the cards.
void RunDirector::note_purchase(int i, bool sold_before) {
  if (!playtest_ || i < 0 || i >= int(shop_.offers.size())) return;
  // Only a change from unsold to sold is a purchase. A press that leaves the card's sold flag
  // alone, or hits a card sold earlier, logs nothing.
  if (!sold_before && card_sold(i)) playtest_->bought(shop_.offers[size_t(i)]);
}

void RunDirector::buy(int i) {
  if (state_ != RunState::SHOP) return;
  DirectorShopHost host(*this);
  bool sold_before = card_sold(i);
  shop_.buy(host, i);
  note_purchase(i, sold_before);
}

void RunDirector::reroll() {
  if (state_ != RunState::SHOP || shop_.lock_picking) return;
  DirectorShopHost host(*this);
  shop_.wave = wave_;
  // The shop returns no result here, so the price is read from the purse: 30 before and 25 after
  // logs a reroll of 5, and an unchanged purse logs nothing.
  int purse_before = purse_;
  shop_.reroll(host);
  if (playtest_ && purse_ < purse_before) {
    playtest_->rerolled(purse_before - purse_);
    playtest_->offers_rolled();
  }
}

void RunDirector::toggle_lock_pick() {
  if (state_ != RunState::SHOP) return;
  DirectorShopHost host(*this);
  shop_.toggle_lock_pick(host);
}

void RunDirector::lock_card(int i) {
  if (state_ != RunState::SHOP) return;
  DirectorShopHost host(*this);
  shop_.lock_card(host, i);
}

void RunDirector::press_card(int i) {
  if (state_ != RunState::SHOP) return;
  DirectorShopHost host(*this);
  bool sold_before = card_sold(i);
  shop_.press_card(host, i);
  note_purchase(i, sold_before);
}

ShopFocus RunDirector::take_shop_focus() {
  // The request is handed out once: after this read the focus is back to its default until the
  // shop sets it again.
  ShopFocus which = shop_.refocus;
  shop_.refocus = {};
  return which;
}

void RunDirector::open_shop() {
  // Set before the save at the end: on the final wave past_victory() is true only in SHOP, and
  // without it the record would leave out endless_base_.
  state_ = RunState::SHOP;
  host_.play_sfx("wave_end");
  play_music("shop");
  DirectorShopHost host(*this);
  shop_.open_after_wave(host, wave_);
  if (playtest_) playtest_->offers_rolled();
  shop_changed.emit();
  state_changed.emit(state_);
  // Saved last, once open_after_wave() has run, so the record holds the shop as the player now
  // sees it.
  save_run();
}

// --- developer tools -----------------------------------------------------------------------

void RunDirector::debug_set_purse(int value) {
  purse_ = value;
  if (state_ == RunState::SHOP) shop_changed.emit();
}

void RunDirector::give_lock() {
  sat_add_to(shop_.locks, 1);
  if (state_ == RunState::SHOP) shop_changed.emit();
}

void RunDirector::apply_debug_start() {
  const Settings* st = context_.settings;
  if (!st) return;
  const DebugRecord& d = st->v(settings::DEBUG_RECORD);
  // From here save_run() and record_run() do nothing, and restart_run() leaves the profile's saved
  // run alone.
  debug_run_ = true;
  // A negative level means no choice: the level set from the pending record stays.
  if (d.level >= 0) set_level(d.level);
  std::vector<std::string_view> wanted;
  for (const std::string& id : d.weapons)
    if (!id.empty()) wanted.push_back(id);
  // The chosen weapons replace the starting weapon already given; an empty choice keeps it.
  if (!wanted.empty()) {
    // Not discovered: a developer's pick says nothing about the player's finds.
    player_.weapons.clear();
    for (std::string_view id : wanted) player_.add_weapon(id);
  }
  for (const auto& [key, count] : d.items.entries) {
    if (!data::item(data::item_parts(key).id)) continue;
    for (int i = 0; i < count; ++i) player_.apply_item(key);
  }
  purse_ = d.memories;
  int start = std::clamp(d.start_wave, 1, FINAL_WAVE);
  // start_wave() raises wave_ first, so a start of 3 is stored as 2. Health then grows by one step
  // here and one in start_wave(), the two steps a normal run gains at waves 2 and 3.
  wave_ = start - 1;
  // With the coming wave start's own growth this matches a normal run's.
  player_.stats.max_hp += float(data::HP_PER_WAVE) * float(std::max(start - 2, 0));
  player_.heal_full();
  player_.debug_invincible = d.invincible;
}

// --- saved run and records ------------------------------------------------------------------

RunStateRecord RunDirector::run_state_record() const {
  RunStateRecord r;
  r.wave = wave_;
  r.shards = purse_;
  r.reroll_cost = shop_.reroll_cost;
  r.offers = shop_.offers;
  for (const auto& w : player_.weapons) r.weapons.push_back(w.id);
  r.items = player_.items;
  r.level = level_;
  r.start_weapon = start_weapon_;
  r.run_kills = totals_.kills;
  r.run_memories = totals_.memories;
  r.run_elites = totals_.elites;
  r.run_time = totals_.time;
  r.run_bosses = totals_.bosses;
  r.locks = shop_.locks;
  r.unlocks = shop_.unlocks;
  r.endless = endless_;
  // Before the victory the base means nothing yet, so the record keeps its default.
  if (past_victory()) r.endless_base = endless_base_;
  return r;
}

void RunDirector::save_run() {
  if (debug_run_ || !autostart_ || !context_.profile) return;
  context_.profile->save_run(run_state_to_json(run_state_record()));
}

// Expects a newly made creature: weapons, items and max health are added to what it already has,
// so a second load would stack them.
bool RunDirector::load_run(const RunJson& d) {
  RestoredRun r = run_state_from_json(d);
  // Checked before the first change, so the caller can still begin a fresh run on the same
  // director after a false.
  if (!r.ok) return false;
  const RunStateRecord& s = r.state;
  set_level(s.level);
  start_weapon_ = s.start_weapon;
  // Restored weapons are not discovered again; the creature refuses a seventh.
  for (const auto& w : s.weapons) player_.add_weapon(w);
  for (const auto& k : s.items) player_.apply_item(k);
  wave_ = s.wave;
  // One step for each wave start after the first: a save at wave 4 regains three, for waves 2, 3
  // and 4. The next start_wave() adds its own.
  player_.stats.max_hp += float(data::HP_PER_WAVE) * float(wave_ - 1);
  purse_ = s.shards;
  shop_.reroll_cost = s.reroll_cost;
  totals_.kills = s.run_kills;
  totals_.memories = s.run_memories;
  totals_.elites = s.run_elites;
  totals_.bosses = s.run_bosses;
  shop_.locks = s.locks;
  totals_.time = float(s.run_time);
  shop_.unlocks = s.unlocks;
  endless_ = s.endless;
  endless_base_ = s.endless_base;
  shop_.wave = wave_;
  shop_.note.clear();
  shop_.lock_picking = false;
  shop_.offers = s.offers;
  // Comes after the purse, locks and unlocks are restored, since the draw works from the shop and
  // run as they stand.
  if (shop_.offers.empty()) draw_offers();
  player_.set_size_scale(1.0f + float(data::OGGLE_GROWTH_PER_WAVE) * float(wave_ - 1));
  // Takes the goal at once, so the creature resumes at its full size for the wave.
  player_.size_scale = player_.size_scale_goal;
  // Healing follows the items and the max health growth, so it fills up to the final maximum.
  player_.heal_full();
  player_.active = false;
  // open_shop() is not used here: it would open the shop anew for the wave over the restored
  // offers and write the save again.
  state_ = RunState::SHOP;
  play_music("shop");
  shop_changed.emit();
  state_changed.emit(state_);
  return true;
}

RunRecord RunDirector::run_record(std::string_view result) const {
  RunRecord r;
  r.level = level_;
  r.weapon = start_weapon_;
  r.wave = wave_;
  r.result = std::string(result);
  r.kills = totals_.kills;
  r.memories = totals_.memories;
  r.elites = totals_.elites;
  r.boss = totals_.bosses > 0;
  r.bosses = totals_.bosses;
  r.time = totals_.time;
  for (const auto& w : player_.weapons) r.weapons.push_back(w.id);
  r.items = player_.items;
  // The victory itself is filed whole. Later results subtract the base: 340 kills with 300 at the
  // victory are filed as 40.
  if (past_victory() && result != "won") {
    // The stretch past the victory: its own counts, as the win holds the rest.
    r.endless = true;
    // Floored at 0, as totals and base both come from a save and the base may be the larger.
    r.kills = std::max(totals_.kills - endless_base_.kills, 0);
    r.memories = std::max(totals_.memories - endless_base_.memories, 0);
    r.elites = std::max(totals_.elites - endless_base_.elites, 0);
    r.bosses = std::max(totals_.bosses - endless_base_.bosses, 0);
    r.boss = r.bosses > 0;
    r.time = std::max(double(totals_.time) - endless_base_.time, 0.0);
  }
  return r;
}

bool RunDirector::record_run(std::string_view result) {
  if (debug_run_ || !autostart_ || !context_.profile) return false;
  bool unlocked = context_.profile->record_run(run_record_to_json(run_record(result)));
  // A filed run is over, so its save goes too and Continue cannot resume it.
  context_.profile->clear_saved_run();
  return unlocked;
}

}  // namespace umbra
