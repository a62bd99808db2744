// The soundtrack service: the library (which songs exist, what each is for,
// which key each is in; music_library.h) and playback over it (what plays
// and when; music_playback.h), built together and stepped together.
//
// One Music lives for the process, built by the game's owner. Playback is
// built after the library and goes first, so no load outlives the records it
// plays. Main thread only (see each half for its worker tasks).
#pragma once

#include "game/audio/music_library.h"
#include "game/audio/music_playback.h"

namespace umbra {

// What the game's owner fills in: the library's side and playback's. The
// library's worker pool loads songs too.
struct MusicDesc : MusicLibraryDesc {
  Mixer* mixer = nullptr;  // nullptr: nothing plays
  SongLoader load_song = load_song_for_playback;
  Rng* rng = nullptr;      // the chance behind each pick; nullptr: playback's own generator
};

class Music {
 public:
  explicit Music(MusicDesc desc);
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  MusicLibrary& library() { return library_; }
  const MusicLibrary& library() const { return library_; }
  MusicPlayback& playback() { return playback_; }
  const MusicPlayback& playback() const { return playback_; }

  // Once per frame, through the pause too, with unscaled seconds: the
  // measuring pass asked for while a task ran, fades, and songs that have
  // finished loading.
  void step(double dt = 0.0) {
    library_.step();
    playback_.step(dt);
  }

 private:
  MusicLibrary library_;
  MusicPlayback playback_;
};

}  // namespace umbra
