/*
 * Mixes sounds and streams into interleaved stereo, divided between a main thread that issues
 * commands and an audio thread that carries them out. AudioPlayer methods push Commands into a
 * ring; mix() drains it first, then resamples, ramps and sums the active voices. Streamed audio
 * circulates as block indices: refill() decodes into free blocks, fetch() plays them and hands
 * them back. A voice that runs out sends an EndNotice, which update() matches by serial before
 * emitting `finished`. The processed counter tells update() how far the commands have been
 * applied, and so when a replaced sound may be dropped.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/limiter.h"
#include "platform/audio_bus.h"
#include "platform/log.h"

namespace umbra {

namespace {

// Sizes the gain arrays on both threads. bus_for() maps an index of 16 or more to bus 0, and
// update() sends gains for the first 16 buses at most.
constexpr int MAX_BUSES = 16;
constexpr size_t COMMAND_CAPACITY = 1024;
// The largest piece a self-clocked update() mixes in one call; the scratch buffer holds twice as
// many floats.
constexpr int SCRATCH_FRAMES = 1024;

enum class CommandType : uint8_t { PlaySound, PlayStream, Stop, Volume, Pitch, Loop, BusGain, Route };

// Above this (+24 dB) a gain is a mistake, not a level.
constexpr float MAX_GAIN = 16.0f;

// The frame `seconds` into a source of `frames` frames, clamped before any
// conversion so that no position can overflow.
int64_t frame_at(double seconds, int rate, int64_t frames) {
  double f = seconds * double(rate);
  // The negated test also catches NaN, which starts at frame 0 like zero and negative positions.
  if (!(f > 0.0)) return 0;
  // 2.5 s at 48000 Hz is frame 120000; in a source of 100000 frames the result is 100000, one past
  // the last frame, where fetch() ends a sound or wraps it when looping.
  return f >= double(frames) ? frames : int64_t(f);
}

// A gain that is not a finite, sane, non-negative number is silence.
float safe_gain(float g) { return g >= 0.0f && g <= MAX_GAIN ? g : g > MAX_GAIN && std::isfinite(g) ? MAX_GAIN : 0.0f; }

// One layout for every command type: `voice` is a bus index for BusGain, and `value` holds a gain,
// a pitch or a bus number depending on the type. The sound pointer does not own anything; the
// player or the retired list holds the reference.
struct Command {
  CommandType type = CommandType::Stop;
  int voice = 0;
  uint32_t serial = 0;
  const SoundData* sound = nullptr;
  int stream = -1;
  uint32_t generation = 0;
  int64_t start_frame = 0;
  float value = 0.0f;
  float ramp = 0.0f;
  bool flag = false;
  uint64_t seq = 0;
};

// The serial names the play that ended, so a notice that arrives after a newer play can be told
// apart.
struct EndNotice {
  int voice = 0;
  uint32_t serial = 0;
};

// The end of a source travels as a block of its own with `last` set and no frames, so everything
// decoded before it is played first.
struct Block {
  std::vector<float> data;  // stereo
  int frames = 0;
  uint32_t generation = 0;
  int64_t start_frame = 0;
  bool last = false;
};

// One streamed source's buffers. The main thread fills free blocks and hands
// them over through `filled`; the callback plays them and hands them back
// through `free`. A block whose generation is older than the stream's was
// decoded before a seek or a stop and is thrown back unplayed.
struct Stream {
  // Each ring is sized for all the blocks, since they can all be on one side at once. They start
  // out free, ready for the first refill().
  Stream(int blocks, int block_frames) : blocks(size_t(blocks)), filled(size_t(blocks)), free(size_t(blocks)) {
    for (int i = 0; i < blocks; ++i) {
      // The parameter hides the member of the same name, hence `this->`. With 4096 frames a block
      // gets 8192 floats.
      this->blocks[size_t(i)].data.assign(size_t(block_frames) * 2, 0.0f);
      free.push(i);
    }
  }
  std::vector<Block> blocks;
  SpscRing<int> filled;  // main -> audio
  SpscRing<int> free;    // audio -> main
  // Raised by send_play() and release_source(). stop() leaves it alone, so queued blocks stay
  // where they are until the next play outdates them.
  std::atomic<uint32_t> generation{0};
  int sample_rate = AUDIO_MIX_RATE;  // main thread sets it before the first play
  bool taken = false;                // main thread
};

struct Frame {
  float l = 0.0f, r = 0.0f;
};

// Underrun leaves the voice waiting and the fetch is tried again; End is final for this play.
enum class Fetch { Ok, Underrun, End };

// Audio-thread state of one voice.
struct Voice {
  bool active = false;
  uint32_t serial = 0;
  const SoundData* sound = nullptr;
  int64_t cursor = 0;
  int stream = -1;
  uint32_t generation = 0;
  // The voice holds this block until release_block() pushes its index back; -1 means it holds
  // none.
  int block = -1;
  int block_pos = 0;
  int64_t stream_pos = 0;
  // Source rate over mix rate: 44100 Hz into 48000 Hz gives 0.91875 source frames per output frame
  // at pitch 1.
  double step_base = 1.0;
  float pitch = 1.0f;
  bool loop = false;
  // `gain` walks towards `target_gain` by `gain_step` per output frame; a step of 0 means no ramp
  // is running.
  float gain = 1.0f, target_gain = 1.0f, gain_step = 0.0f;
  int bus = 0;
  Frame s0, s1;
  // The output point between s0 and s1. Each whole unit is one source frame that still has to be
  // fetched.
  double frac = 2.0;
  bool src_done = false;
};

}  // namespace

struct Mixer::Impl {
  // Sizes are raised to workable minimums here: one voice, two blocks per stream, 64 frames per
  // block. `rate` is not set from the description here; Mixer's constructor does that.
  Impl(const MixerDesc& d)
      : commands(COMMAND_CAPACITY),
        ends(size_t(std::max(d.voices, 1)) * 4),
        voices(size_t(std::max(d.voices, 1))),
        positions(size_t(std::max(d.voices, 1))),
        acked(size_t(std::max(d.voices, 1))),
        players(size_t(std::max(d.voices, 1)), nullptr),
        block_frames(std::max(d.stream_block_frames, 64)),
        scratch(size_t(SCRATCH_FRAMES) * 2),
        limiter(LimiterDesc{.sample_rate = d.sample_rate}),
        limit(d.limit_output) {
    for (int i = 0; i < std::max(d.streams, 0); ++i)
      streams.push_back(std::make_unique<Stream>(std::max(d.stream_blocks, 2), block_frames));
    for (auto& p : positions) p.store(0.0);
    for (auto& a : acked) a.store(0);
    // Both sides start from the same gain of 1, so update() has nothing to send for a bus until
    // its level differs from that.
    for (int b = 0; b < MAX_BUSES; ++b) bus_now[b] = bus_target[b] = sent_bus[b] = 1.0f;
    retired.reserve(64);
    pending_ends.reserve(voices.size() * 4);
  }

  // --- main thread --------------------------------------------------------
  bool send(Command c) {
    // The number is provisional: next_seq moves on only after a successful push, so it names the
    // last command that really entered the queue.
    c.seq = next_seq + 1;
    if (!commands.push(c)) {
      // The flag is not cleared again, so this is logged once per mixer however many commands are
      // dropped.
      if (!warned_full) log_warning("Audio: the mixer's command queue is full; dropping commands");
      warned_full = true;
      return false;
    }
    ++next_seq;
    return true;
  }

  SpscRing<Command> commands;
  SpscRing<EndNotice> ends;
  std::vector<Voice> voices;  // audio thread only
  // Atomics can be neither copied nor moved, so these two vectors get their final size in the
  // constructor and cannot grow later.
  std::vector<std::atomic<double>> positions;
  std::vector<std::atomic<uint32_t>> acked;  // serial of the play each position belongs to
  std::vector<AudioPlayer*> players;         // main thread, by voice
  std::vector<std::unique_ptr<Stream>> streams;
  int block_frames;
  std::atomic<uint64_t> processed{0};
  uint64_t next_seq = 0;
  bool warned_full = false;
  // Sounds a voice may still read: kept until the callback has taken every
  // command up to `seq`, so it never holds the last reference.
  struct Retired {
    uint64_t seq;
    std::shared_ptr<const SoundData> sound;
  };
  std::vector<Retired> retired;
  std::vector<EndNotice> pending_ends;
  float sent_bus[MAX_BUSES];
  double clock_carry = 0.0;
  std::vector<float> scratch;

  // --- audio thread ---------------------------------------------------------
  float bus_now[MAX_BUSES];
  float bus_target[MAX_BUSES];
  int rate = AUDIO_MIX_RATE;
  Limiter limiter;
  bool limit;

  // Must run before v.stream changes, because the block index belongs to the old stream's ring.
  // Calling it with no block held is harmless.
  void release_block(Voice& v) {
    if (v.stream >= 0 && v.block >= 0) streams[size_t(v.stream)]->free.push(v.block);
    v.block = -1;
  }

  void apply(const Command& c) {
    if (c.type == CommandType::BusGain) {
      // Only the target moves; mix() glides to it over the coming buffer.
      if (c.voice >= 0 && c.voice < MAX_BUSES) bus_target[c.voice] = safe_gain(c.value);
      return;
    }
    // From here on `voice` is an index into the voice table. BusGain had to leave earlier because
    // it uses the field for a bus.
    if (c.voice < 0 || size_t(c.voice) >= voices.size()) return;
    Voice& v = voices[size_t(c.voice)];
    switch (c.type) {
      case CommandType::PlaySound:
      case CommandType::PlayStream: {
        release_block(v);
        v.active = true;
        v.serial = c.serial;
        v.sound = c.type == CommandType::PlaySound ? c.sound : nullptr;
        v.stream = c.type == CommandType::PlayStream ? c.stream : -1;
        v.generation = c.generation;
        v.cursor = c.start_frame;
        v.stream_pos = c.start_frame;
        v.block_pos = 0;
        int src_rate = v.sound ? v.sound->sample_rate : v.stream >= 0 ? streams[size_t(v.stream)]->sample_rate : rate;
        v.step_base = double(src_rate) / double(rate);
        v.s0 = v.s1 = Frame{};
        // Two steps owed: the first two fetches fill s0 and s1, so the
        // first frame out is the source's first frame.
        v.frac = 2.0;
        v.src_done = false;
        v.bus = std::clamp(int(c.value), 0, MAX_BUSES - 1);
        if (!v.sound && v.stream < 0) v.active = false;
        acked[size_t(c.voice)].store(c.serial, std::memory_order_release);
        positions[size_t(c.voice)].store(double(c.start_frame) / src_rate, std::memory_order_relaxed);
        break;
      }
      case CommandType::Stop:
        // No EndNotice is sent for a stop, so `finished` stays silent.
        release_block(v);
        v.active = false;
        v.sound = nullptr;
        v.stream = -1;
        break;
      case CommandType::Volume:
        v.target_gain = safe_gain(c.value);
        if (!(c.ramp > 0.0f) || !std::isfinite(c.ramp)) {
          v.gain = v.target_gain;
          v.gain_step = 0.0f;
        } else {
          // Going from 1.0 to 0.0 in 0.5 s at 48000 Hz gives -1/24000 per frame. A ramp that
          // interrupts another starts from the gain reached so far, so the level does not jump.
          v.gain_step = (v.target_gain - v.gain) / (c.ramp * float(rate));
        }
        break;
      case CommandType::Pitch: v.pitch = c.value; break;
      case CommandType::Loop: v.loop = c.flag; break;
      case CommandType::Route: v.bus = std::clamp(int(c.value), 0, MAX_BUSES - 1); break;
      case CommandType::BusGain: break;
    }
  }

  // Delivers the next source frame as stereo, copying a mono sound to both sides. It moves the
  // voice's read position but leaves s0, s1 and frac to mix().
  Fetch fetch(Voice& v, Frame& f) {
    if (v.sound) {
      const SoundData& s = *v.sound;
      int64_t n = s.frames();
      // The cursor gets here after the last frame, or at once when play() asked for a start past
      // the end. An empty sound ends even when looping, since there is no frame 0 to go back to.
      if (v.cursor >= n) {
        if (!v.loop || n == 0) return Fetch::End;
        v.cursor = 0;
      }
      const float* p = s.samples.data() + v.cursor * s.channels;
      f.l = p[0];
      f.r = s.channels > 1 ? p[1] : p[0];
      ++v.cursor;
      return Fetch::Ok;
    }
    Stream& st = *streams[size_t(v.stream)];
    // Goes round until the voice holds a block with unread frames. The empty end block fails this
    // test as soon as it is taken, so the next turn sees its `last` flag and reports the end.
    while (v.block < 0 || v.block_pos >= st.blocks[size_t(v.block)].frames) {
      if (v.block >= 0) {
        // Read before the release: once the index is back in `free`, the main thread may take the
        // block and overwrite it.
        bool last = st.blocks[size_t(v.block)].last;
        release_block(v);
        if (last) return Fetch::End;
      }
      int next = -1;
      // The voice holds no block at this point, so the next call simply looks at the ring again.
      if (!st.filled.pop(next)) return Fetch::Underrun;
      if (st.blocks[size_t(next)].generation != v.generation) {
        st.free.push(next);
        continue;
      }
      v.block = next;
      v.block_pos = 0;
    }
    const Block& b = st.blocks[size_t(v.block)];
    f.l = b.data[size_t(v.block_pos) * 2];
    f.r = b.data[size_t(v.block_pos) * 2 + 1];
    // Counted from the block's own start frame, so the position falls back to 0 by itself when
    // refill() rewinds a looping source.
    v.stream_pos = b.start_frame + v.block_pos;
    ++v.block_pos;
    return Fetch::Ok;
  }

  void end_voice(int index) {
    Voice& v = voices[size_t(index)];
    release_block(v);
    v.active = false;
    v.sound = nullptr;
    v.stream = -1;
    ends.push(EndNotice{index, v.serial});
  }

  void mix(float* out, int frames) {
    Command c;
    uint64_t last = processed.load(std::memory_order_relaxed);
    // The whole queue is applied before the first sample, so commands take effect at buffer
    // boundaries.
    while (commands.pop(c)) {
      apply(c);
      last = c.seq;
    }
    // Published with release after the commands are applied, so when update() reads this number
    // the voices have already let go of the sounds those commands replaced.
    processed.store(last, std::memory_order_release);

    // Blocks of stopped or re-seeked streams go back unplayed.
    for (auto& sp : streams) {
      Stream& st = *sp;
      // Compared with the stream's generation, not a voice's, so blocks come back even when no
      // voice plays the stream. The sweep stops at the first current block because blocks are
      // queued in order of generation.
      uint32_t gen = st.generation.load(std::memory_order_acquire);
      while (const int* front = st.filled.peek()) {
        if (st.blocks[size_t(*front)].generation == gen) break;
        int idx = -1;
        st.filled.pop(idx);
        st.free.push(idx);
      }
    }

    std::fill(out, out + size_t(frames) * 2, 0.0f);
    float bus_from[MAX_BUSES], bus_delta[MAX_BUSES];
    for (int b = 0; b < MAX_BUSES; ++b) {
      bus_from[b] = bus_now[b];
      // A change from 1.0 to 0.5 over 512 frames adds -0.5/512 per frame, so frame 256 is mixed at
      // 0.75. Spreading it over the buffer avoids an audible jump.
      bus_delta[b] = frames > 0 ? (bus_target[b] - bus_now[b]) / float(frames) : 0.0f;
      bus_now[b] = bus_target[b];
    }

    for (size_t vi = 0; vi < voices.size(); ++vi) {
      Voice& v = voices[vi];
      if (!v.active) continue;
      // Pitch changes arrive as commands, so one step holds for the whole buffer. A 44100 Hz
      // source at 48000 Hz and pitch 2 advances 1.8375 source frames per output frame.
      double step = v.step_base * double(v.pitch);
      bool ended = false;
      for (int i = 0; i < frames && !ended; ++i) {
        bool starved = false;
        // Fetches one source frame per whole unit owed. With frac at 0.5 and a step of 1.8375,
        // frac becomes 2.3375: two frames are fetched and 0.3375 is left for the interpolation.
        while (v.frac >= 1.0) {
          // The glide to silence has been played out, so the voice ends here and not when the
          // source ran dry.
          if (v.src_done) {
            ended = true;
            break;
          }
          Frame f;
          Fetch r = fetch(v, f);
          if (r == Fetch::Underrun) {
            starved = true;
            break;
          }
          // Paid off only after a successful fetch. An underrun leaves the debt standing, and
          // playback resumes at the very next source frame.
          v.frac -= 1.0;
          v.s0 = v.s1;
          if (r == Fetch::End) {
            // One last step glides to silence, so a sound cut at a loud sample does not click.
            v.s1 = Frame{};
            v.src_done = true;
          } else {
            v.s1 = f;
          }
        }
        // A starved voice adds nothing to this output frame and tries again on the next one.
        if (ended || starved) continue;
        float t = float(v.frac);
        float l = v.s0.l + (v.s1.l - v.s0.l) * t;
        float r = v.s0.r + (v.s1.r - v.s0.r) * t;
        // A damaged file may decode to NaN or infinity: that is silence, not a dead mix.
        if (!std::isfinite(l) || !std::isfinite(r)) l = r = 0.0f;
        // The ramp advances only on frames the voice really produces, so it stands still during an
        // underrun.
        if (v.gain_step != 0.0f) {
          v.gain += v.gain_step;
          // The test depends on the direction, and the exact target is stored because repeated
          // float additions rarely land on it.
          if ((v.gain_step > 0 && v.gain >= v.target_gain) || (v.gain_step < 0 && v.gain <= v.target_gain)) {
            v.gain = v.target_gain;
            v.gain_step = 0.0f;
          }
        }
        float g = v.gain * (bus_from[v.bus] + bus_delta[v.bus] * float(i));
        out[i * 2] += l * g;
        out[i * 2 + 1] += r * g;
        v.frac += step;
      }
      if (ended) {
        end_voice(int(vi));
        continue;
      }
      double pos = 0.0;
      // The cursor already points at the next frame to fetch, hence the step back by one.
      if (v.sound) pos = double(std::max<int64_t>(v.cursor - 1, 0)) / v.sound->sample_rate;
      else if (v.stream >= 0) pos = double(v.stream_pos) / streams[size_t(v.stream)]->sample_rate;
      positions[vi].store(pos, std::memory_order_relaxed);
    }

    // Without the limiter only non-finite samples are replaced; a sum above 1.0 is passed on as it
    // is.
    if (limit) {
      limiter.process(out, frames);
    } else {
      for (int i = 0; i < frames * 2; ++i)
        if (!std::isfinite(out[i])) out[i] = 0.0f;
    }
  }
};

Mixer::Mixer(const MixerDesc& desc)
    : impl_(std::make_unique<Impl>(desc)), buses_(desc.buses), self_clocked_(desc.self_clocked), rate_(desc.sample_rate) {
  // Must be in place before the first command is applied, because playback steps and volume ramps
  // are computed from it.
  impl_->rate = rate_;
}

Mixer::~Mixer() = default;

int Mixer::bus_for(std::string_view name) const {
  int index = buses_ ? buses_->bus_index(name) : 0;
  return index < 0 || index >= MAX_BUSES ? 0 : index;
}

// The pointer is not owned and is read again by each update(), so the buses must stay alive for as
// long as they are set here.
void Mixer::set_buses(const AudioBuses* buses) {
  buses_ = buses;
  route_players();
}

void Mixer::route_players() {
  // Remembered so that update() can notice an added bus by the count alone.
  routed_bus_count_ = buses_ ? buses_->bus_count() : 0;
  for (AudioPlayer* p : impl_->players)
    if (p) p->route(bus_for(p->wanted_bus_));
}

std::unique_ptr<AudioPlayer> Mixer::create_player(std::string_view bus) {
  for (size_t i = 0; i < impl_->players.size(); ++i) {
    if (impl_->players[i]) continue;
    // The constructor is private and open to Mixer as a friend, which std::make_unique is not. The
    // pointer kept in `players` owns nothing; the player's destructor clears it.
    auto* p = new AudioPlayer(*this, int(i), std::string(bus));
    impl_->players[i] = p;
    p->route(bus_for(bus));
    return std::unique_ptr<AudioPlayer>(p);
  }
  log_line("Audio: every voice is taken; no player for bus %.*s", int(bus.size()), bus.data());
  return nullptr;
}

void Mixer::mix(float* out, int frames) { impl_->mix(out, frames); }

void Mixer::update(double dt) {
  Impl& m = *impl_;
  if (self_clocked_ && dt > 0) {
    // A long stall is not caught up in full: nobody hears it anyway.
    double want = std::min(dt, 1.0) * rate_ + m.clock_carry;
    // The fraction is carried over so that no time is lost: 0.0101 s at 48000 Hz is 484.8 frames,
    // so 484 are mixed and 0.8 is added to the next call.
    int64_t frames = int64_t(want);
    m.clock_carry = want - double(frames);
    while (frames > 0) {
      int n = int(std::min<int64_t>(frames, SCRATCH_FRAMES));
      m.mix(m.scratch.data(), n);
      frames -= n;
    }
  }

  // Buses are only ever added: a new one may be the home of waiting players.
  if ((buses_ ? buses_->bus_count() : 0) != routed_bus_count_) route_players();
  if (buses_) {
    int count = std::min(buses_->bus_count(), MAX_BUSES);
    for (int b = 0; b < count; ++b) {
      float g = safe_gain(buses_->effective_gain(b));
      if (g == m.sent_bus[b]) continue;
      Command c;
      c.type = CommandType::BusGain;
      c.voice = b;
      c.value = g;
      // Recorded only when the command was queued, so a gain dropped by a full queue is sent again
      // at the next update().
      if (m.send(c)) m.sent_bus[b] = g;
    }
  }

  uint64_t done = m.processed.load(std::memory_order_acquire);
  std::erase_if(m.retired, [done](const Impl::Retired& r) { return r.seq <= done; });

  for (AudioPlayer* p : m.players)
    if (p && p->playing_ && p->stream_ >= 0) p->refill();

  // Listeners may stop, start or destroy players: collect first, then look
  // each one up again.
  m.pending_ends.clear();
  EndNotice e;
  while (m.ends.pop(e)) m.pending_ends.push_back(e);
  for (const EndNotice& n : m.pending_ends) {
    AudioPlayer* p = m.players[size_t(n.voice)];
    // A notice for play 7 is ignored when play() has already moved the serial to 8; otherwise it
    // would end the new play.
    if (!p || !p->playing_ || p->serial_ != n.serial) continue;
    // Cleared before the emit, so a listener that calls play() is not overruled. The player is not
    // touched afterwards because the listener may have destroyed it.
    p->playing_ = false;
    p->finished.emit();
  }
}

// --- AudioPlayer ---------------------------------------------------------------

AudioPlayer::AudioPlayer(Mixer& mixer, int voice, std::string wanted_bus)
    : mixer_(mixer), voice_(voice), wanted_bus_(std::move(wanted_bus)) {
  // A voice keeps the last player's level and pitch: start this one clean.
  set_volume_db(0.0f);
  set_pitch(1.0f);
  set_loop(false);
}

// The stop is queued before the slot is freed, so commands from the next player on this voice come
// after it.
AudioPlayer::~AudioPlayer() {
  release_source();
  mixer_.impl_->players[size_t(voice_)] = nullptr;
}

void AudioPlayer::route(int bus) {
  std::string name = bus == 0 ? std::string("Master") : wanted_bus_;
  // Saves a command when nothing changed. wanted_bus_ is left alone, so a player waiting on bus 0
  // can still move to its own bus later.
  if (bus == bus_ && name == bus_name_) return;
  bus_ = bus;
  bus_name_ = std::move(name);
  // A voice that plays moves at once; the next play carries the bus anyway.
  Command c;
  c.type = CommandType::Route;
  c.voice = voice_;
  c.value = float(bus_);
  mixer_.impl_->send(c);
}

// Leaves the player stopped and without a source, ready for a new one. The raised serial outdates
// end notices already on their way.
void AudioPlayer::release_source() {
  Mixer::Impl& m = *mixer_.impl_;
  Command c;
  c.type = CommandType::Stop;
  c.voice = voice_;
  m.send(c);
  playing_ = false;
  ++serial_;
  // The callback may still be reading the samples. If the Stop above was queued as number 42, the
  // sound is kept until `processed` reaches 42.
  if (sound_) m.retired.push_back(Mixer::Impl::Retired{m.next_seq, std::move(sound_)});
  sound_.reset();
  if (stream_ >= 0) {
    Stream& st = *m.streams[size_t(stream_)];
    // Outdates the queued blocks, so mix() returns them to `free` for whichever player takes the
    // stream next.
    st.generation.store(st.generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    st.taken = false;
    stream_ = -1;
  }
  decoder_.reset();
}

void AudioPlayer::set_sound(std::shared_ptr<const SoundData> sound) {
  release_source();
  // fetch() reads at most two channels and positions are divided by the sample rate. A sound that
  // does not fit is not held, and play() then does nothing.
  if (sound && sound->channels >= 1 && sound->channels <= 2 && sound->sample_rate > 0) sound_ = std::move(sound);
}

// Expects release_source() to have run, as every caller here does; otherwise the previously held
// stream would stay taken.
bool AudioPlayer::open_decoder(std::unique_ptr<SoundDecoder> decoder) {
  Mixer::Impl& m = *mixer_.impl_;
  for (size_t i = 0; i < m.streams.size(); ++i) {
    Stream& st = *m.streams[i];
    if (st.taken) continue;
    st.taken = true;
    st.sample_rate = decoder->sample_rate();
    stream_ = int(i);
    decoder_ = std::move(decoder);
    decode_buf_.resize(size_t(m.block_frames) * size_t(decoder_->channels()));
    return true;
  }
  log_line("Audio: every stream buffer is taken");
  return false;
}

bool AudioPlayer::open_stream(const std::string& path) {
  release_source();
  auto d = std::make_unique<SoundDecoder>();
  if (!d->open(path)) {
    log_line("Audio: can't load %s", path.c_str());
    return false;
  }
  return open_decoder(std::move(d));
}

bool AudioPlayer::open_stream(std::unique_ptr<SoundDecoder> decoder) {
  release_source();
  if (!decoder || !decoder->is_open()) return false;
  return open_decoder(std::move(decoder));
}

bool AudioPlayer::open_stream_memory(std::vector<uint8_t> bytes) {
  release_source();
  auto d = std::make_unique<SoundDecoder>();
  if (!d->open_memory(std::move(bytes))) {
    log_line("Audio: can't decode a streamed sound from memory");
    return false;
  }
  return open_decoder(std::move(d));
}

bool AudioPlayer::has_source() const { return sound_ != nullptr || stream_ >= 0; }

// Needs a stream and its decoder. Decodes into every free block until none is left or the source
// ends.
void AudioPlayer::refill() {
  Mixer::Impl& m = *mixer_.impl_;
  Stream& st = *m.streams[size_t(stream_)];
  uint32_t gen = st.generation.load(std::memory_order_relaxed);
  int ch = decoder_->channels();
  int idx = -1;
  while (!stream_eof_ && st.free.pop(idx)) {
    Block& b = st.blocks[size_t(idx)];
    b.generation = gen;
    b.start_frame = decode_frame_;
    b.last = false;
    int64_t got = decoder_->read(decode_buf_.data(), m.block_frames);
    // A looping source is rewound when a read brings nothing, and the same block is filled from
    // the start. If that read is empty too, the block becomes the end marker.
    if (got <= 0 && loop_ && decoder_->frames() > 0 && decoder_->seek(0)) {
      decode_frame_ = 0;
      b.start_frame = 0;
      got = decoder_->read(decode_buf_.data(), m.block_frames);
    }
    for (int64_t i = 0; i < got; ++i) {
      float l = decode_buf_[size_t(i * ch)];
      b.data[size_t(i) * 2] = l;
      b.data[size_t(i) * 2 + 1] = ch > 1 ? decode_buf_[size_t(i * ch + 1)] : l;
    }
    b.frames = int(std::max<int64_t>(got, 0));
    decode_frame_ += b.frames;
    // A short read is not the end, only an empty one is: 10000 frames in blocks of 4096 go out as
    // 4096, 4096, 1808 and an empty last block.
    if (got <= 0) {
      b.last = true;
      stream_eof_ = true;
    }
    st.filled.push(idx);
  }
}

// Needs a source, which play() checks. The new serial separates this play from earlier ones, for
// end notices and for position().
void AudioPlayer::send_play(double seconds) {
  Mixer::Impl& m = *mixer_.impl_;
  Command c;
  c.voice = voice_;
  c.serial = ++serial_;
  c.value = float(bus_);
  if (sound_) {
    c.type = CommandType::PlaySound;
    c.sound = sound_.get();
    c.start_frame = frame_at(seconds, sound_->sample_rate, sound_->frames());
  } else {
    Stream& st = *m.streams[size_t(stream_)];
    uint32_t gen = st.generation.load(std::memory_order_relaxed) + 1;
    st.generation.store(gen, std::memory_order_release);
    int64_t frame = frame_at(seconds, decoder_->sample_rate(), decoder_->frames());
    decoder_->seek(frame);
    decode_frame_ = frame;
    stream_eof_ = false;
    // Blocks still queued from before wait for the callback to throw them
    // back, so right after a seek the buffer fills over a frame or two.
    refill();
    c.type = CommandType::PlayStream;
    c.stream = stream_;
    c.generation = gen;
    c.start_frame = frame;
  }
  // If the command was dropped, no end notice would come to clear the flag.
  if (m.send(c)) playing_ = true;
}

void AudioPlayer::play(double seconds) {
  if (!has_source()) return;
  started_at_ = seconds > 0.0 && std::isfinite(seconds) ? seconds : 0.0;
  send_play(started_at_);
}

// Keeps the source, so play() can start it again.
void AudioPlayer::stop() {
  if (!playing_) return;
  Command c;
  c.type = CommandType::Stop;
  c.voice = voice_;
  mixer_.impl_->send(c);
  playing_ = false;
  ++serial_;
}

void AudioPlayer::set_volume_db(float db, float ramp) {
  // Not a number is no level: silence.
  if (std::isnan(db)) db = -80.0f;
  volume_db_ = db;
  Command c;
  c.type = CommandType::Volume;
  c.voice = voice_;
  // At -80 dB and below the gain is exactly zero. The cap at 24 dB applies to what is sent, while
  // volume_db() returns the level asked for.
  c.value = db <= -80.0f ? 0.0f : db_to_linear(std::min(db, 24.0f));
  c.ramp = ramp > 0.0f && std::isfinite(ramp) ? ramp : 0.0f;
  mixer_.impl_->send(c);
}

void AudioPlayer::set_pitch(float pitch) {
  // The negated test sends NaN to 1 along with zero and negative rates.
  if (!(pitch > 0.0f)) pitch = 1.0f;
  pitch_ = std::clamp(pitch, 1.0f / 16.0f, 16.0f);
  Command c;
  c.type = CommandType::Pitch;
  c.voice = voice_;
  c.value = pitch_;
  mixer_.impl_->send(c);
}

void AudioPlayer::set_loop(bool loop) {
  // Streams loop through this flag, which refill() reads when it decodes; the command below serves
  // whole sounds, which fetch() wraps on the audio thread.
  loop_ = loop;
  Command c;
  c.type = CommandType::Loop;
  c.voice = voice_;
  c.flag = loop;
  mixer_.impl_->send(c);
}

double AudioPlayer::position() const {
  const Mixer::Impl& m = *mixer_.impl_;
  // Until the callback has taken the latest play, the stored position belongs to an earlier one,
  // so the requested start is reported instead. stop() raises the serial too, with the same
  // result.
  if (m.acked[size_t(voice_)].load(std::memory_order_acquire) != serial_) return started_at_;
  return m.positions[size_t(voice_)].load(std::memory_order_relaxed);
}

double AudioPlayer::length() const {
  if (sound_) return sound_->length();
  if (decoder_) return decoder_->length();
  return 0.0;
}

}  // namespace umbra
