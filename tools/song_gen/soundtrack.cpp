#include "soundtrack.h"

#include <cstdio>

#include "dsp.h"
#include "mix.h"
#include "ogg_pages.h"

namespace song {
namespace {

// Four wave songs, each in its own key and tempo, so a run of twenty waves
// hears each at most two or three times; the menus, the shop, a theme for
// each boss, and the short victory and defeat pieces.
constexpr SongDef SOUNDTRACK[] = {
    {"Drifting Iris [Menu]", 2, Mode::Minor, 76, Style::Menu, 11},
    {"Eight Arms at Rest [Menu]", 5, Mode::Major, 84, Style::Menu, 12},
    {"Thought Storm [Wave]", 4, Mode::Minor, 128, Style::Wave, 21},
    {"Restless Mind [Wave]", 7, Mode::Minor, 120, Style::Wave, 22},
    {"Synapse Fire [Wave]", 1, Mode::Minor, 134, Style::Wave, 23},
    {"Racing Pulse [Wave]", 9, Mode::Major, 124, Style::Wave, 24},
    {"Memory Market [Shop]", 0, Mode::Major, 100, Style::Shop, 31},
    {"Lights Out [Blackout]", 0, Mode::Minor, 140, Style::Blackout, 41},
    {"Never Forgotten [Unforgettable]", 11, Mode::Minor, 132, Style::Unforgettable, 42},
    {"Clear Mind [Victory]", 7, Mode::Major, 104, Style::Victory, 51},
    {"Fade to Black [Defeat]", 9, Mode::Minor, 68, Style::Defeat, 61},
};

// Vorbis at about 100 kbit/s: transparent for these synthesised mixes, and
// at this setting the encoder also runs fastest (the browser build packs
// its own smaller copies).
constexpr double SONG_COMPRESSION = 0.5;

}  // namespace

std::span<const SongDef> soundtrack() { return SOUNDTRACK; }

umbra::SoundData render_song(const SongDef& def) {
  Mix mix = compose(def);
  umbra::SoundData sound;
  sound.channels = 2;
  sound.sample_rate = RATE;
  sound.samples = master(mix, {});
  return sound;
}

std::string file_name(const SongDef& def) { return std::string(def.file) + ".ogg"; }

bool write_song(const SongDef& def, const umbra::SoundData& sound, const std::filesystem::path& folder,
                uint32_t serial) {
  const std::string path = (folder / file_name(def)).string();
  if (!umbra::write_sound(path, sound, umbra::SoundFileFormat::Ogg, SONG_COMPRESSION) || !set_ogg_serial(path, serial)) {
    std::fprintf(stderr, "song_gen: can't write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace song
