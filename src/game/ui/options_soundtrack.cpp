#include "game/ui/options_soundtrack.h"

#include <algorithm>
#include <vector>

#include "game/audio/music.h"
#include "game/data/data.h"
#include "game/ui/focus_links.h"
#include "game/ui/ui.h"

namespace umbra {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += glue;
    out += parts[i];
  }
  return out;
}

// The last control that takes focus in a branch, searching from its end.
Control* last_focusable(Node* n) {
  for (size_t i = n->child_count(); i-- > 0;) {
    Node* child = n->child(i);
    if (!child->visible || child->is_queued_for_deletion()) continue;
    if (Control* c = last_focusable(child)) return c;
  }
  auto* c = dynamic_cast<Control*>(n);
  return c && c->focus_mode == FocusMode::All && c->can_take_focus() ? c : nullptr;
}

// The first control that takes focus in a branch.
Control* first_focusable(Node* n) {
  if (!n->visible || n->is_queued_for_deletion()) return nullptr;
  if (auto* c = dynamic_cast<Control*>(n); c && c->focus_mode == FocusMode::All && c->can_take_focus()) return c;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (Control* c = first_focusable(n->child(i))) return c;
  return nullptr;
}

// The first control that takes focus after `node` in the tree's order (where
// Tab goes from its last control), looking outward through its ancestors.
Control* focusable_after(Node* node) {
  for (Node* n = node; n->parent(); n = n->parent()) {
    Node* parent = n->parent();
    bool past = false;
    for (size_t i = 0; i < parent->child_count(); ++i) {
      Node* sibling = parent->child(i);
      if (sibling == n) past = true;
      else if (past && !sibling->is_canvas_layer())
        if (Control* c = first_focusable(sibling)) return c;
    }
  }
  return nullptr;
}

// The last control that takes focus before `node` among its parent's children.
Control* focusable_before(Node* node) {
  Node* parent = node->parent();
  if (!parent) return nullptr;
  Control* found = nullptr;
  for (size_t i = 0; i < parent->child_count() && parent->child(i) != node; ++i) {
    Node* sibling = parent->child(i);
    if (!sibling->visible || sibling->is_queued_for_deletion()) continue;
    if (Control* c = last_focusable(sibling)) found = c;
  }
  return found;
}

}  // namespace

std::string music_check_text(const MusicCheck& check, bool android) {
  if (check.asked) return "Allow access to your music, then press Check for New Music again.";
  size_t n = check.new_tracks.size();
  if (n == 0 && android && !check.folder_ok)
    return "No new music. Make a folder named " + std::string(MUSIC_USER_FOLDER) +
           " inside Music, put songs in it, then check again.";
  if (n == 0) return "No new music found.";
  std::vector<std::string> titles;
  for (size_t i = 0; i < n && i < 3; ++i)
    titles.push_back(check.new_tracks[i] ? check.new_tracks[i]->title : std::string());
  std::string more = n > 3 ? ", and " + std::to_string(n - 3) + " more" : std::string();
  return std::to_string(n) + " new song" + (n == 1 ? "" : "s") + ": " + join(titles, ", ") + more + ".";
}

bool is_boss_track(const Track& track) { return !track.bosses.empty() || track.for_context("boss"); }

std::string track_places(const Track& track) {
  std::vector<std::string> places = track.contexts;
  if (!track.bosses.empty()) {
    // The boss names say more than the bare context they stand for.
    if (auto it = std::find(places.begin(), places.end(), "boss"); it != places.end()) places.erase(it);
    for (const std::string& id : track.bosses) {
      const data::EnemyDef* def = data::enemy(id);
      places.push_back(def ? std::string(def->name) : id);
    }
  }
  return places.empty() ? std::string("anywhere") : join(places, ", ");
}

std::string track_row_text(const TrackRef& track) {
  std::string lines = MusicPlayback::describe(track);
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += "   \u00b7   ";
    else out += c;
  }
  std::string album = track ? track->album : std::string();
  if (!album.empty()) out += "   (" + album + ")";
  return out;
}

SoundtrackSection::SoundtrackSection(Music& music, SoundtrackBuild build)
    : VBoxContainer("Soundtrack"), music_(music), build_(build) {
  // The same spacing as the tab's own rows, so the section reads as more rows.
  set_separation(10);
  set_h_size_flags(SIZE_EXPAND_FILL);
  add_child(ui::hsep());

  // One line when there is room; on a narrow panel the parts wrap onto more.
  auto* head = add<FlowContainer>("Head");
  head->add_constant_override("h_separation", 16);
  head->add_constant_override("v_separation", 6);
  heading_ = head->add_child(ui::label({}, 24, ui::ACCENT));
  heading_->set_name("Heading");
  heading_->set_h_size_flags(SIZE_EXPAND_FILL);
  MusicPlayback* playing = &music_.playback();
  now_ = head->add_child(ui::label(playing->describe(playing->current()), 17, ui::MUTED, HAlign::Right));
  now_->set_name("NowPlaying");
  now_->set_h_size_flags(SIZE_EXPAND_FILL);
  now_->set_v_size_flags(SIZE_SHRINK_CENTER);
  next_ = head->add_child(ui::button("Next Track", [playing] { playing->next_track(); }, 18, {150, 44}));
  next_->set_name("NextTrack");
  next_->focus_mode = FocusMode::All;
  next_->set_v_size_flags(SIZE_SHRINK_CENTER);
  // It moves on within the playing song's context: before any song has
  // begun there is nothing to move on from, as with the pause menu's Skip.
  next_->set_disabled(!playing->current());
  // Tracked by the label: once the tab is rebuilt nothing writes to it.
  Label* now = now_;
  playing->track_changed.connect(*now_, [now, next = NodeRef<Button>(next_)](const TrackRef& track) {
    now->set_text(MusicPlayback::describe(track));
    if (Button* b = next.get()) b->set_disabled(false);
  });

  auto* buttons = add<FlowContainer>("Buttons");
  buttons->add_constant_override("h_separation", 10);
  buttons->add_constant_override("v_separation", 8);
  MusicLibrary* m = &music_.library();
  if (build_.web) {
    add_ = buttons->add_child(ui::button("Add Music", [m] { m->add_music_web(); }, 18, {170, 44}));
  } else {
    check_ = buttons->add_child(ui::button(
        "Check for New Music",
        [this] {
          MusicCheck result = music_.library().check_for_new_music();
          if (status_) status_->set_text(music_check_text(result, build_.android));
        },
        18, {230, 44}));
    if (!build_.android && !build_.ios)
      folder_ =
          buttons->add_child(ui::button("Open Music Folder", [m] { m->open_user_music_folder(); }, 18, {210, 44}));
  }
  for (Button* b : {add_, check_, folder_})
    if (b) b->focus_mode = FocusMode::All;

  status_ = add_child(ui::wrapped({}, 16, ui::MUTED, 200));
  status_->set_name("MusicStatus");
  status_->set_h_size_flags(SIZE_EXPAND_FILL);

  std::string how = build_.web ? std::string("Add your own songs: pick MP3, OGG or WAV files with Add Music. They're "
                                             "kept in this browser.")
                               : "Add your own songs: put MP3, OGG or WAV files in " + music_.library().user_music_place() +
                                     ", then press Check for New Music.";
  how += " Tags work the same as the game's songs, so [BOSS] [BLACKOUT] in a name makes a boss theme.";
  add_child(ui::wrapped(std::move(how), 15, ui::MUTED, 300))->set_name("HowTo");

  list_ = add<VBoxContainer>("Tracks");
  list_->set_separation(4);
  list_->set_h_size_flags(SIZE_EXPAND_FILL);
  fill();

  music_.library().tracks_changed.connect(*this, [this] { fill(); });
  if (build_.web)
    music_.library().web_music_added.connect(*this, [this](const MusicCheck& result) {
      if (status_) status_->set_text(music_check_text(result, false));
    });
}

void SoundtrackSection::ready() { link_focus(); }

void SoundtrackSection::link_focus() {
  // At the frame's end, once the page around the section is complete.
  tree()->call_deferred(*this, [this] {
    // The spatial search alone skips buttons that sit beside others (the
    // row of ways in, a Remove at the far end of a track row), and moves
    // into the section from the page's rows above and the button below may
    // pass the buttons that sit to one side.
    std::vector<Control*> chain{next_};
    for (Button* b : {add_, check_, folder_})
      if (b) chain.push_back(b);
    chain.insert(chain.end(), removes_.begin(), removes_.end());
    ui::link_chain(std::move(chain), focusable_before(this), focusable_after(this));
  });
}

void SoundtrackSection::fill() {
  const std::vector<TrackRef>& tracks = music_.library().tracks();
  heading_->set_text("Soundtrack  (" + std::to_string(tracks.size()) + " tracks)");
  // A Remove button may be mid-press here, so the old rows go at the frame's end.
  for (const auto& c : list_->children()) {
    if (c->is_queued_for_deletion()) continue;
    if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->hide();
    c->queue_free();
  }
  removes_.clear();
  if (tracks.empty()) {
    list_->add_child(ui::wrapped("No music yet.", 16, ui::MUTED, 300));
    if (is_inside_tree()) link_focus();
    return;
  }

  struct Group {
    const char* heading;  // nullptr: no heading
    std::vector<TrackRef> tracks;
  };
  Group groups[] = {{nullptr, {}}, {"Boss Themes", {}}, {"Your Music", {}}};
  for (const TrackRef& t : tracks) {
    if (!t) continue;
    if (t->is_players()) groups[2].tracks.push_back(t);
    else if (is_boss_track(*t)) groups[1].tracks.push_back(t);
    else groups[0].tracks.push_back(t);
  }

  for (const Group& g : groups) {
    if (g.tracks.empty()) continue;
    if (g.heading) {
      auto* gap = list_->add<Control>("Gap");
      gap->set_custom_minimum_size({0, 6});
      auto* h = list_->add_child(ui::label(
          std::string(g.heading) + "  (" + std::to_string(g.tracks.size()) + ")", 20, ui::PINK));
      h->set_name(g.heading);
    }
    for (const TrackRef& t : g.tracks) {
      auto* row = list_->add<HBoxContainer>(t->path);
      row->set_separation(12);
      // The name takes what the places and button leave, cut off at its edge.
      auto* clip = row->add<Control>("Name");
      clip->clip_contents = true;
      clip->mouse_filter = MouseFilter::Ignore;
      clip->set_h_size_flags(SIZE_EXPAND_FILL);
      clip->set_v_size_flags(SIZE_SHRINK_CENTER);
      auto* name = clip->add_child(ui::label(track_row_text(t), 17));
      name->set_anchors_preset(LayoutPreset::FullRect);
      clip->set_custom_minimum_size({0, name->combined_minimum_size().y});
      auto* places = row->add_child(ui::label(track_places(*t), 16, ui::MUTED));
      places->set_name("Places");
      places->set_v_size_flags(SIZE_SHRINK_CENTER);
      if (build_.web && t->is_players()) {
        TrackRef track = t;
        MusicLibrary* m = &music_.library();
        auto* remove = row->add_child(ui::button("Remove", [m, track] { m->remove_user_track(track); }, 15, {90, 34}));
        remove->set_name("Remove");
        remove->focus_mode = FocusMode::All;
        remove->set_v_size_flags(SIZE_SHRINK_CENTER);
        removes_.push_back(remove);
      }
    }
  }
  if (is_inside_tree()) link_focus();
}

}  // namespace umbra
