/*
 * Decodes audio from files or memory into float frames, and writes decoded sounds back to files.
 * libsndfile opens each input first; one it reports as MPEG is then offered to Mp3Stream, and
 * SoundDecoder passes seek() and read() to whichever of the two is active. Callers get mono or
 * stereo, since read() folds wider sources down. load_sound() and load_sound_from_memory() drain a
 * decoder into one SoundData through decode_all(), while a streaming caller keeps the decoder and
 * pulls pieces itself.
 */
#include "platform/audio/sound.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log.h"

namespace umbra {

namespace {

// libsndfile reads memory through these callbacks.
struct MemoryFile {
  // Both libraries can read through the same object, so they share `pos`, and Mp3Stream::open()
  // has to rewind it first.
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
  // Clamped to the data, so a damaged file that asks for an offset outside it lands on the nearest
  // edge and mem_read() stays in bounds.
  m->pos = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(m->bytes.size()));
  return m->pos;
}
sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  // With 100 bytes, pos at 90 and a count of 64, n is 10. At the end it is 0, which tells the
  // library that the data is finished.
  sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m->bytes.size()) - m->pos, 0, count);
  if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, size_t(n));
  m->pos += n;
  return n;
}
// Sources are only read; this fills the write slot of the callback table.
sf_count_t mem_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t mem_tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// libmpg123 reads memory through these.
mpg123_ssize_t mp3_mem_read(void* user, void* out, size_t count) {
  // The cap of 2^30 bytes keeps the unsigned count within the signed types on both sides. A larger
  // request just gets a short read.
  return mpg123_ssize_t(mem_read(out, sf_count_t(std::min<size_t>(count, size_t(1) << 30)), user));
}
off_t mp3_mem_seek(void* user, off_t offset, int whence) { return off_t(mem_seek(sf_count_t(offset), whence, user)); }

bool is_mpeg(const SF_INFO& info) { return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }

}  // namespace

// MP3s are decoded by libmpg123 itself rather than through libsndfile, which
// guesses a length from the first frame's bitrate when a variable-bitrate file
// has no Xing/Info header, and then stops reading there. Opening scans the
// whole file's frame headers once, so the length is exact and seeks land
// where they should.
struct Mp3Stream {
  mpg123_handle* handle = nullptr;
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;

  ~Mp3Stream() {
    if (handle) mpg123_delete(handle);  // closes the stream too
  }
  // `memory`: read through it instead of opening `path`.
  bool open(const std::string& path, MemoryFile* memory) {
    // Any failure below simply returns false and leaves the handle to the destructor.
    int err = MPG123_OK;
    handle = mpg123_new(nullptr, &err);
    if (!handle) return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats, and the loop then allows each rate in 32-bit float only. read()
    // depends on this, because it counts bytes in units of sizeof(float).
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (memory) {
      // libsndfile has already read from this data, so the position is no longer at the start.
      memory->pos = 0;
      if (mpg123_replace_reader_handle(handle, mp3_mem_read, mp3_mem_seek, nullptr) != MPG123_OK ||
          mpg123_open_handle(handle, memory) != MPG123_OK)
        return false;
    } else if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
      return false;
    }
    long r = 0;
    int ch = 0, enc = 0;
    if (mpg123_getformat(handle, &r, &ch, &enc) != MPG123_OK || r <= 0 || ch < 1 || ch > 2) return false;
    if (mpg123_scan(handle) != MPG123_OK) return false;
    off_t length = mpg123_length(handle);
    // Covers an error as well as an empty stream; the caller then stays with libsndfile.
    if (length <= 0) return false;
    rate = int(r);
    channels = ch;
    frames = int64_t(length);
    return true;
  }
  // Takes and returns frames while the library counts bytes: 4096 stereo frames are 32768 bytes.
  // Keeps asking until the buffer is full or nothing more comes.
  int64_t read(float* out, int64_t want) {
    size_t bytes = size_t(want) * size_t(channels) * sizeof(float);
    size_t done_total = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out);
    while (done_total < bytes) {
      size_t done = 0;
      int r = mpg123_read(handle, dst + done_total, bytes - done_total, &done);
      done_total += done;
      // A format notice may come with no data and is no reason to stop. An OK without data is, or
      // the loop could go on forever.
      if (r == MPG123_NEW_FORMAT || (r == MPG123_OK && done > 0)) continue;
      break;  // the end, or damage past which nothing more decodes
    }
    return int64_t(done_total / (size_t(channels) * sizeof(float)));
  }
  bool seek(int64_t frame) { return mpg123_seek(handle, off_t(frame), SEEK_SET) >= 0; }
};

// At most one of `file` and `mp3` is set once opening is done, and `info` describes whichever is
// in use.
struct SoundDecoder::Impl {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  std::unique_ptr<Mp3Stream> mp3;
  std::unique_ptr<MemoryFile> memory;
  std::vector<float> raw;  // reused for files of more than two channels
  std::vector<float> render_buf;

  bool is_open() const { return file || mp3; }
  // libsndfile has recognised an MP3: hand it to libmpg123 instead, keeping
  // libsndfile's reading when libmpg123 cannot make sense of it.
  void prefer_mpg123(const std::string& path) {
    auto stream = std::make_unique<Mp3Stream>();
    // On failure the local stream is destroyed, and `file` and `info` stay as libsndfile set them.
    if (!stream->open(path, memory.get())) return;
    sf_close(file);
    file = nullptr;
    // The accessors read `info`, so they must report what libmpg123 found from now on.
    info.channels = stream->channels;
    info.samplerate = stream->rate;
    info.frames = sf_count_t(stream->frames);
    mp3 = std::move(stream);
  }
};

SoundDecoder::SoundDecoder() : impl_(std::make_unique<Impl>()) {}
// The SNDFILE is a raw handle that needs closing. Member destruction alone would also free
// `memory` before `mp3`, which may still refer to it.
SoundDecoder::~SoundDecoder() { close(); }

// The order matters: both decoders may read through `memory`, so it goes last.
void SoundDecoder::close() {
  if (impl_->file) sf_close(impl_->file);
  impl_->file = nullptr;
  impl_->mp3.reset();
  impl_->memory.reset();
  impl_->info = SF_INFO{};
}

bool SoundDecoder::is_open() const { return impl_->is_open(); }

// A damaged header can claim any format; rates and channel counts beyond
// these are no real sound and would size buffers absurdly.
static bool usable(const SF_INFO& info) {
  return info.channels > 0 && info.channels <= 64 && info.samplerate >= 1000 && info.samplerate <= 768000;
}

// Closes the earlier source before trying the new one, so a failed open leaves the decoder closed.
bool SoundDecoder::open(const std::string& path) {
  close();
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  if (!usable(info)) {
    sf_close(f);
    return false;
  }
  impl_->file = f;
  impl_->info = info;
  if (is_mpeg(info)) impl_->prefer_mpg123(path);
  return true;
}

bool SoundDecoder::open_memory(std::vector<uint8_t> bytes) {
  close();
  auto mem = std::make_unique<MemoryFile>();
  mem->bytes = std::move(bytes);
  // The table has no state of its own; each decoder's data goes in through the user pointer, so
  // one table serves them all.
  static SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, mem.get());
  if (!f) return false;
  if (!usable(info)) {
    sf_close(f);
    return false;
  }
  // Moving the unique_ptr below does not move the MemoryFile itself, so the pointer given to
  // libsndfile stays valid.
  impl_->file = f;
  impl_->info = info;
  impl_->memory = std::move(mem);
  if (is_mpeg(info)) impl_->prefer_mpg123({});
  return true;
}

int SoundDecoder::source_channels() const { return impl_->info.channels; }
// Callers size their buffers by this, not by source_channels(): a six-channel file reports 2 here.
int SoundDecoder::channels() const { return std::min(impl_->info.channels, 2); }
int SoundDecoder::sample_rate() const { return impl_->info.samplerate; }
int64_t SoundDecoder::frames() const { return impl_->info.frames > 0 ? int64_t(impl_->info.frames) : 0; }
double SoundDecoder::length() const { return sample_rate() > 0 ? double(frames()) / sample_rate() : 0.0; }

bool SoundDecoder::seek(int64_t frame) {
  if (!impl_->is_open()) return false;
  // The position just past the last frame is allowed; a read from there finds the end.
  frame = std::clamp<int64_t>(frame, 0, frames());
  if (impl_->mp3) return impl_->mp3->seek(frame);
  return sf_seek(impl_->file, sf_count_t(frame), SEEK_SET) >= 0;
}

// Counts frames, not samples: `out` needs room for frames * channels() floats. A result of 0 means
// the end or no open source.
int64_t SoundDecoder::read(float* out, int64_t frames) {
  if (!impl_->is_open() || frames <= 0) return 0;
  if (impl_->mp3) return impl_->mp3->read(out, frames);
  int src = impl_->info.channels;
  if (src <= 2) return int64_t(sf_readf_float(impl_->file, out, sf_count_t(frames)));
  // Surround files fold down: even channels left, odd right.
  impl_->raw.resize(size_t(frames) * size_t(src));
  int64_t got = int64_t(sf_readf_float(impl_->file, impl_->raw.data(), sf_count_t(frames)));
  // With six channels, three are added on each side and the scale is 1/3, so each side is the
  // average of its channels.
  float scale = 2.0f / float(src);
  for (int64_t i = 0; i < got; ++i) {
    float l = 0, r = 0;
    for (int c = 0; c < src; ++c) (c % 2 == 0 ? l : r) += impl_->raw[size_t(i * src + c)];
    out[i * 2] = l * scale;
    out[i * 2 + 1] = r * scale;
  }
  return got;
}

// Resamples a short span to stereo by linear interpolation. It moves the read position, so a
// read() afterwards goes on from behind the span.
bool SoundDecoder::render(double seconds, int frames, int rate, float* stereo_out) {
  if (!impl_->is_open() || frames <= 0 || rate <= 0) return false;
  std::fill(stereo_out, stereo_out + size_t(frames) * 2, 0.0f);
  int src_rate = sample_rate();
  int ch = channels();
  // Compared before converting, so that no position can overflow.
  double at = std::floor(seconds * src_rate);
  // The negated test rejects NaN as well as negative positions. A source of unknown length counts
  // as 0 frames and is refused too.
  if (!(at >= 0.0) || at >= double(this->frames())) return false;
  int64_t first = int64_t(at);
  if (!seek(first)) return false;
  double step = double(src_rate) / rate;
  // The two extra frames cover the right-hand neighbour of the last point. 480 frames at a step of
  // 0.5 need 242: the last point is 239.5, which lies between frames 239 and 240.
  int64_t need = int64_t(std::ceil(frames * step)) + 2;
  impl_->render_buf.resize(size_t(need) * size_t(ch));
  int64_t got = read(impl_->render_buf.data(), need);
  if (got <= 0) return false;
  const float* b = impl_->render_buf.data();
  for (int i = 0; i < frames; ++i) {
    double p = i * step;
    int64_t j = int64_t(p);
    // The source ended inside the span; the rest keeps the silence written at the start.
    if (j >= got) break;
    float t = float(p - double(j));
    // The last frame is paired with itself instead of reading past the decoded data.
    int64_t k = std::min(j + 1, got - 1);
    for (int c = 0; c < 2; ++c) {
      // For a mono source both sides read channel 0.
      int cc = std::min(c, ch - 1);
      float a = b[j * ch + cc], z = b[k * ch + cc];
      stereo_out[i * 2 + c] = a + (z - a) * t;
    }
  }
  return true;
}

// Reads from the decoder's current position to the end. A file that opens but yields no frames
// gives an empty sound, not nullptr.
static std::shared_ptr<const SoundData> decode_all(SoundDecoder& d) {
  auto s = std::make_shared<SoundData>();
  s->channels = d.channels();
  s->sample_rate = d.sample_rate();
  // A damaged header may claim any length: trust it only for the reservation
  // of a sound of sane size, and let the real frames decide the rest.
  constexpr int64_t RESERVE_LIMIT = int64_t(AUDIO_MIX_RATE) * 60 * 10;
  int64_t known = std::clamp<int64_t>(d.frames(), 0, RESERVE_LIMIT);
  s->samples.reserve(size_t(known) * size_t(s->channels));
  std::vector<float> block(size_t(8192) * size_t(s->channels));
  while (true) {
    int64_t got = d.read(block.data(), 8192);
    if (got <= 0) break;
    // Copies just the part that was filled: 100 stereo frames add 200 floats.
    s->samples.insert(s->samples.end(), block.begin(), block.begin() + got * s->channels);
  }
  return s;
}

std::shared_ptr<const SoundData> load_sound(const std::string& path, const char* who) {
  SoundDecoder d;
  if (!d.open(path)) {
    log_line("%s: can't load %s", who, path.c_str());
    return nullptr;
  }
  return decode_all(d);
}

std::shared_ptr<const SoundData> load_sound_from_memory(std::vector<uint8_t> bytes, const char* who) {
  SoundDecoder d;
  if (!d.open_memory(std::move(bytes))) {
    log_line("%s: can't decode a sound from memory", who);
    return nullptr;
  }
  return decode_all(d);
}

// True only when every frame was written. After a failed write the partial file stays on disk.
bool write_sound(const std::string& path, const SoundData& sound, SoundFileFormat format, double compression) {
  SF_INFO info{};
  info.channels = sound.channels;
  info.samplerate = sound.sample_rate;
  switch (format) {
    case SoundFileFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFileFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case SoundFileFormat::Mp3:
    // Both MP3 kinds share one file format; the variable one differs by the bitrate mode set after
    // opening.
    case SoundFileFormat::Mp3Variable: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
  }
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  if (format == SoundFileFormat::Mp3Variable) {
    int mode = SF_BITRATE_MODE_VARIABLE;
    sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  }
  // Clipping instead of wrapping when a sample overshoots.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // A negative value leaves the encoder's default. The setting has to go in before the first frame
  // is written.
  if (compression >= 0.0) {
    double level = std::min(compression, 1.0);
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
  }
  // In blocks: the Vorbis encoder crashes when handed a long song in one call.
  constexpr sf_count_t BLOCK = 8192;
  const sf_count_t total = sf_count_t(sound.frames());
  sf_count_t n = 0;
  while (n < total) {
    // 20000 frames go out as 8192, 8192 and 3616.
    sf_count_t want = std::min(BLOCK, total - n);
    sf_count_t wrote = sf_writef_float(f, sound.samples.data() + n * sound.channels, want);
    n += wrote;
    // A short write means failure; stopping here leaves n below total, so the function returns
    // false.
    if (wrote != want) break;
  }
  sf_close(f);
  return n == total;
}

}  // namespace umbra
