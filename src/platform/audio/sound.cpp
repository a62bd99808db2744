#include "platform/audio/sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log.h"

namespace umbra {

namespace {

// libsndfile reads memory through these callbacks.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
  m->pos = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(m->bytes.size()));
  return m->pos;
}
sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m->bytes.size()) - m->pos, 0, count);
  if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, size_t(n));
  m->pos += n;
  return n;
}
sf_count_t mem_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t mem_tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

struct SoundDecoder::Impl {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  std::unique_ptr<MemoryFile> memory;
  std::vector<float> raw;  // reused for files of more than two channels
  std::vector<float> render_buf;
};

SoundDecoder::SoundDecoder() : impl_(std::make_unique<Impl>()) {}
SoundDecoder::~SoundDecoder() { close(); }

void SoundDecoder::close() {
  if (impl_->file) sf_close(impl_->file);
  impl_->file = nullptr;
  impl_->memory.reset();
  impl_->info = SF_INFO{};
}

bool SoundDecoder::is_open() const { return impl_->file != nullptr; }

static bool usable(const SF_INFO& info) { return info.channels > 0 && info.samplerate > 0; }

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
  return true;
}

bool SoundDecoder::open_memory(std::vector<uint8_t> bytes) {
  close();
  auto mem = std::make_unique<MemoryFile>();
  mem->bytes = std::move(bytes);
  static SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, mem.get());
  if (!f) return false;
  if (!usable(info)) {
    sf_close(f);
    return false;
  }
  impl_->file = f;
  impl_->info = info;
  impl_->memory = std::move(mem);
  return true;
}

int SoundDecoder::source_channels() const { return impl_->info.channels; }
int SoundDecoder::channels() const { return std::min(impl_->info.channels, 2); }
int SoundDecoder::sample_rate() const { return impl_->info.samplerate; }
int64_t SoundDecoder::frames() const { return impl_->info.frames > 0 ? int64_t(impl_->info.frames) : 0; }
double SoundDecoder::length() const { return sample_rate() > 0 ? double(frames()) / sample_rate() : 0.0; }

bool SoundDecoder::seek(int64_t frame) {
  if (!impl_->file) return false;
  frame = std::clamp<int64_t>(frame, 0, frames());
  return sf_seek(impl_->file, sf_count_t(frame), SEEK_SET) >= 0;
}

int64_t SoundDecoder::read(float* out, int64_t frames) {
  if (!impl_->file || frames <= 0) return 0;
  int src = impl_->info.channels;
  if (src <= 2) return int64_t(sf_readf_float(impl_->file, out, sf_count_t(frames)));
  // Surround files fold down: even channels left, odd right.
  impl_->raw.resize(size_t(frames) * size_t(src));
  int64_t got = int64_t(sf_readf_float(impl_->file, impl_->raw.data(), sf_count_t(frames)));
  float scale = 2.0f / float(src);
  for (int64_t i = 0; i < got; ++i) {
    float l = 0, r = 0;
    for (int c = 0; c < src; ++c) (c % 2 == 0 ? l : r) += impl_->raw[size_t(i * src + c)];
    out[i * 2] = l * scale;
    out[i * 2 + 1] = r * scale;
  }
  return got;
}

bool SoundDecoder::render(double seconds, int frames, int rate, float* stereo_out) {
  if (!impl_->file || frames <= 0 || rate <= 0) return false;
  std::fill(stereo_out, stereo_out + size_t(frames) * 2, 0.0f);
  int src_rate = sample_rate();
  int ch = channels();
  int64_t first = int64_t(std::floor(seconds * src_rate));
  if (first < 0 || first >= this->frames() || !seek(first)) return false;
  double step = double(src_rate) / rate;
  int64_t need = int64_t(std::ceil(frames * step)) + 2;
  impl_->render_buf.resize(size_t(need) * size_t(ch));
  int64_t got = read(impl_->render_buf.data(), need);
  if (got <= 0) return false;
  const float* b = impl_->render_buf.data();
  for (int i = 0; i < frames; ++i) {
    double p = i * step;
    int64_t j = int64_t(p);
    if (j >= got) break;
    float t = float(p - double(j));
    int64_t k = std::min(j + 1, got - 1);
    for (int c = 0; c < 2; ++c) {
      int cc = std::min(c, ch - 1);
      float a = b[j * ch + cc], z = b[k * ch + cc];
      stereo_out[i * 2 + c] = a + (z - a) * t;
    }
  }
  return true;
}

static std::shared_ptr<const SoundData> decode_all(SoundDecoder& d) {
  auto s = std::make_shared<SoundData>();
  s->channels = d.channels();
  s->sample_rate = d.sample_rate();
  int64_t known = d.frames();
  s->samples.reserve(size_t(std::max<int64_t>(known, 0)) * size_t(s->channels));
  std::vector<float> block(size_t(8192) * size_t(s->channels));
  while (true) {
    int64_t got = d.read(block.data(), 8192);
    if (got <= 0) break;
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

bool write_sound(const std::string& path, const SoundData& sound, SoundFileFormat format, double compression) {
  SF_INFO info{};
  info.channels = sound.channels;
  info.samplerate = sound.sample_rate;
  switch (format) {
    case SoundFileFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFileFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case SoundFileFormat::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
  }
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  // Clipping instead of wrapping when a sample overshoots.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (compression >= 0.0) {
    double level = std::min(compression, 1.0);
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
  }
  // In blocks: the Vorbis encoder crashes when handed a long song in one call.
  constexpr sf_count_t BLOCK = 8192;
  const sf_count_t total = sf_count_t(sound.frames());
  sf_count_t n = 0;
  while (n < total) {
    sf_count_t want = std::min(BLOCK, total - n);
    sf_count_t wrote = sf_writef_float(f, sound.samples.data() + n * sound.channels, want);
    n += wrote;
    if (wrote != want) break;
  }
  sf_close(f);
  return n == total;
}

}  // namespace umbra
