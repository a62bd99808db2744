// The soundtrack section at the end of the options screen's Audio tab: every
// song of the music library with where it plays, and the ways to bring in the
// player's own music (a folder to fill and check on desktop and phones, the
// browser's file picker on the web).
//
// Built by the options screen into the Audio tab's rows and rebuilt with the
// tab. It listens to the library only while it is alive (its connections are
// tracked by the section and its now-playing label), so a rebuilt tab or a
// closed screen stops it.
// The Music service must outlive it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/audio/track.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"

namespace umbra {

class Music;
struct MusicCheck;

// Which build the section is shown in: the ways in for new songs differ.
struct SoundtrackBuild {
  bool web = false;
  bool android = false;
  bool ios = false;
};

// The status line's words for the result of a music check.
std::string music_check_text(const MusicCheck& check, bool android);
// A boss song: tagged for a boss, or for the "boss" context.
bool is_boss_track(const Track& track);
// Where a track plays: its contexts with boss names for boss tags, or "anywhere".
std::string track_places(const Track& track);
// One line for the track list: the song's display lines joined, then the album.
std::string track_row_text(const TrackRef& track);

class SoundtrackSection : public VBoxContainer {
 public:
  SoundtrackSection(Music& music, SoundtrackBuild build);

  Label* heading() const { return heading_; }
  // The song playing now, kept current while the label exists.
  Label* now_playing() const { return now_; }
  Button* next_button() const { return next_; }
  Label* status() const { return status_; }
  VBoxContainer* track_list() const { return list_; }
  // Null where the build does not offer it.
  Button* check_button() const { return check_; }
  Button* folder_button() const { return folder_; }
  Button* add_button() const { return add_; }

  // Empties the track list and fills it from the library again.
  void fill();

 protected:
  void ready() override;

 private:
  // Up and down step through the section's buttons in order: the head's,
  // the row of ways in for new songs, then each track's.
  void link_focus();

  Music& music_;
  SoundtrackBuild build_;
  Label* heading_ = nullptr;
  Label* now_ = nullptr;
  Button* next_ = nullptr;
  Label* status_ = nullptr;
  VBoxContainer* list_ = nullptr;
  Button* check_ = nullptr;
  Button* folder_ = nullptr;
  Button* add_ = nullptr;
  std::vector<Button*> removes_;  // the track rows' Remove buttons, from the last fill
};

}  // namespace umbra
