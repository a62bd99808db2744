// The mixer and its players. A Mixer owns a fixed set of voices and stream
// buffers, all allocated when it is built; an AudioPlayer is the main
// thread's handle on one voice: a sound (decoded whole, shared) or a stream
// (a file decoded block by block), a volume with ramps, a pitch (playback
// rate, so a higher pitch also plays shorter), looping, and a `finished`
// event.
//
// Threads: everything but mix() is main-thread only. mix() runs on the audio
// callback: it never allocates, locks or reads files. Commands go to it and
// end notices come back through preallocated single-producer/single-consumer
// rings; stream blocks are decoded by update() on the main thread and handed
// over the same way. update() (once per frame) delivers `finished`, refills
// streams, forwards bus levels and releases sounds the callback has let go.
//
// Lifetime: players must go before their mixer, and the output that calls
// mix() must be closed before the mixer is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/audio/spsc_ring.h"
#include "platform/signal.h"

namespace umbra {

class AudioBuses;
class AudioPlayer;

struct MixerDesc {
  int sample_rate = AUDIO_MIX_RATE;
  int voices = 32;             // the most players alive at once
  int streams = 6;             // the most streamed players alive at once
  int stream_block_frames = 4096;
  int stream_blocks = 8;       // per stream: about 0.7 s of buffer at 48 kHz
  const AudioBuses* buses = nullptr;  // levels read by update(); nullptr: every bus at 0 dB
  // The game's output runs through a look-ahead limiter that keeps it under
  // -0.3 dBFS (it delays the output by a couple of milliseconds).
  bool limit_output = false;
  // No output pulls the mix: update(dt) mixes dt worth of frames into a
  // scratch buffer itself, so players still advance, end and report.
  bool self_clocked = false;
};

class Mixer {
 public:
  explicit Mixer(const MixerDesc& desc = {});
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A player on the named bus, or nullptr with a log line when every voice
  // is taken. A bus that does not exist (yet) plays on "Master" until it
  // appears: players follow their bus by name whenever the buses change.
  std::unique_ptr<AudioPlayer> create_player(std::string_view bus = "Master");

  void set_buses(const AudioBuses* buses);
  void set_self_clocked(bool on) { self_clocked_ = on; }
  int sample_rate() const { return rate_; }

  // Main thread, once per frame; `dt` only matters when self-clocked.
  void update(double dt = 0.0);

  // Audio thread: writes `frames` interleaved stereo frames.
  void mix(float* out, int frames);

 private:
  friend class AudioPlayer;
  struct Impl;
  // Points every player at the bus its name now resolves to.
  void route_players();
  int bus_for(std::string_view name) const;

  std::unique_ptr<Impl> impl_;
  const AudioBuses* buses_ = nullptr;
  int routed_bus_count_ = -1;  // bus count when players were last routed
  bool self_clocked_ = false;
  int rate_ = AUDIO_MIX_RATE;
};

class AudioPlayer : public Trackable {
 public:
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Stops what plays and holds this sound from now on (nullptr: nothing).
  void set_sound(std::shared_ptr<const SoundData> sound);
  // Stops what plays and streams this file from now on; false (and nothing
  // held) when it cannot be read or every stream buffer is taken.
  bool open_stream(const std::string& path);
  bool open_stream_memory(std::vector<uint8_t> bytes);
  // The same with a decoder opened elsewhere (a worker), taken over.
  bool open_stream(std::unique_ptr<SoundDecoder> decoder);
  bool has_source() const;

  // Starts (or restarts) from `seconds` into the source.
  void play(double seconds = 0.0);
  void stop();
  // True from play() until it stops or ends; an end is seen at the next update().
  bool is_playing() const { return playing_; }

  // Moves to the level over `ramp` seconds (0: at once).
  void set_volume_db(float db, float ramp = 0.0f);
  float volume_db() const { return volume_db_; }
  // Playback rate; clamped to 1/16 .. 16.
  void set_pitch(float pitch);
  float pitch() const { return pitch_; }
  void set_loop(bool loop);
  bool loop() const { return loop_; }

  // Seconds into the source (as last mixed) and the source's length.
  double position() const;
  double length() const;
  // The bus it plays on now ("Master" until the bus it asked for exists).
  const std::string& bus() const { return bus_name_; }

  // A sound that ends by itself (not on stop() or a new play()).
  Signal<> finished;

 private:
  friend class Mixer;
  AudioPlayer(Mixer& mixer, int voice, std::string wanted_bus);
  void route(int bus);
  void release_source();
  void send_play(double seconds);
  void refill();
  bool open_decoder(std::unique_ptr<SoundDecoder> decoder);

  Mixer& mixer_;
  int voice_;
  int bus_ = 0;
  std::string wanted_bus_;
  std::string bus_name_ = "Master";
  std::shared_ptr<const SoundData> sound_;
  std::unique_ptr<SoundDecoder> decoder_;
  std::vector<float> decode_buf_;
  int stream_ = -1;
  bool stream_eof_ = false;
  int64_t decode_frame_ = 0;  // next source frame the decoder reads
  uint32_t serial_ = 0;       // of the current play, so stale end notices are ignored
  bool playing_ = false;
  float volume_db_ = 0.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  double started_at_ = 0.0;
};

}  // namespace umbra
