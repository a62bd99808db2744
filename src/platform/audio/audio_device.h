// The sound card: an SDL audio device whose callback pulls the mix. Opening
// starts SDL's audio system (the dummy driver serves in tests and CI);
// headless runs open none. When no device can be opened the mixer is set to
// clock itself, so players still advance and end. Main thread only; the
// callback runs on SDL's audio thread and only calls Mixer::mix.
// Lifetime: close() (or the destructor) before the mixer goes.
#pragma once

#include <string>

namespace umbra {

class Mixer;

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // False, with a log line, when no device opens.
  bool open(Mixer& mixer);
  void close();
  bool is_open() const { return device_ != 0; }
  // Name of the driver in use ("pulseaudio", "dummy", ...), or "".
  std::string driver() const;

 private:
  unsigned device_ = 0;
  bool started_audio_ = false;
  Mixer* mixer_ = nullptr;
};

}  // namespace umbra
