// Decoding sound files (WAV, Ogg Vorbis and whatever else libsndfile reads;
// MP3 through libmpg123, which finds the exact length of a variable-bitrate
// file without a Xing/Info header) from plain files or from bytes already in
// memory (packaged files).
// SoundData is a whole decoded sound, immutable once built and shared between
// the main thread and the mixer; SoundDecoder reads a file piece by piece
// (streaming, seeking, rendering a stretch at a position). A decoder belongs
// to one thread at a time; any thread may decode, never the audio callback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace umbra {

// The rate the mixer runs at, and the rate rendered stretches come out at.
constexpr int AUDIO_MIX_RATE = 48000;

struct SoundData {
  int channels = 2;  // 1 or 2: more are folded down to stereo when decoding
  int sample_rate = AUDIO_MIX_RATE;
  std::vector<float> samples;  // interleaved, -1..1

  int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
  double length() const { return sample_rate > 0 ? double(frames()) / sample_rate : 0.0; }
};

class SoundDecoder {
 public:
  SoundDecoder();
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // False (with nothing open) when the file is missing or not a sound.
  bool open(const std::string& path);
  bool open_memory(std::vector<uint8_t> bytes);
  void close();
  bool is_open() const;

  // Of the file as stored; read() gives at most two channels.
  int source_channels() const;
  int channels() const;
  int sample_rate() const;
  int64_t frames() const;
  double length() const;

  // Clamped to the file; false when the file cannot seek.
  bool seek(int64_t frame);
  // Reads up to `frames` frames of channels() interleaved floats; returns how
  // many were read (0 at the end).
  int64_t read(float* out, int64_t frames);
  // `frames` stereo frames at `rate` starting at `seconds`, resampled
  // linearly; past the end is silence. False when nothing could be read.
  bool render(double seconds, int frames, int rate, float* stereo_out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole file decoded, or nullptr (with a log line naming `who`, e.g. "Sfx").
std::shared_ptr<const SoundData> load_sound(const std::string& path, const char* who = "Audio");
std::shared_ptr<const SoundData> load_sound_from_memory(std::vector<uint8_t> bytes, const char* who = "Audio");

// Mp3Variable: a variable bitrate, which lets quiet stretches take few bytes.
enum class SoundFileFormat { Wav, Ogg, Mp3, Mp3Variable };
// Writes the sound (WAV as 16-bit PCM; tools and tests); false when the file
// cannot be written or this build of libsndfile lacks the encoder.
// `compression` runs from 0 (best quality) to 1 (smallest file) for the
// lossy formats; negative keeps the encoder's default.
bool write_sound(const std::string& path, const SoundData& sound, SoundFileFormat format = SoundFileFormat::Wav,
                 double compression = -1.0);

}  // namespace umbra
