// The composer: turns a song's description (key, tempo, style, seed) into a
// full arrangement with form. A song is a list of sections (intro, A, B, a
// breakdown, a build, the return, the outro), each with its own chord
// progression, its layers and its energy; within them a bass line that moves
// toward the next chord, pads voiced close to the last chord, an arpeggio,
// and a lead that states a motif of the song's own and develops it (answers,
// inversion, sequence, augmentation, the octave-up return), over drums with
// fills at section ends. Everything the composer chooses comes from the
// song's seed, so the same description always gives the same music.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "mix.h"

namespace song {

enum class Mode { Major, Minor };
enum class Style {
  Wave,           // builds: drives from a quiet intro to a full return
  Menu,           // calm, spacious
  Shop,           // a groove that settles as it goes
  Blackout,       // dark and closing in: low pulses, a descending line
  Unforgettable,  // insistent: one motif that keeps returning
  Victory,        // short and bright, ends on its last chord
  Defeat,         // short and sombre, ends on its last chord
};

struct SongDef {
  std::string_view file;  // the name with its tags, without extension
  int root;               // 0 = C .. 11 = B
  Mode mode;
  double bpm;
  Style style;
  uint32_t seed;
};

// The whole arrangement rendered into a mix, with room for the last
// chord's tail; master() finishes it.
Mix compose(const SongDef& song);

// The song's form: how long the music lasts before the tail, in seconds.
double composed_seconds(const SongDef& song);

// Where each section of the form starts and ends, in seconds, and the
// energy it was written for (0 quiet .. 1 full).
struct SectionSpan {
  double start, end, energy;
};
std::vector<SectionSpan> sections_of(const SongDef& song);

}  // namespace song
