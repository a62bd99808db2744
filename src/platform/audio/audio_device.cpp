/*
 * Connects the mixer to SDL's audio callback and settles what clocks it: the callback while a
 * device is open, the mixer itself otherwise.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>

#include "platform/audio/mixer.h"
#include "platform/log.h"

namespace umbra {

namespace {

void pull(void* user, Uint8* stream, int bytes) {
  // SDL counts bytes, the mixer frames: a stereo float frame takes 8 bytes, so 4096 bytes make 512
  // frames.
  static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * 2));
}

}  // namespace

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(Mixer& mixer) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_line("Audio: can't start the audio system: %s", SDL_GetError());
    mixer.set_self_clocked(true);
    return false;
  }
  // Set before the device is tried, so that close() still shuts the subsystem down when opening
  // the device fails.
  started_audio_ = true;
  SDL_AudioSpec want{};
  want.freq = mixer.sample_rate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = pull;
  want.userdata = &mixer;
  SDL_AudioSpec got{};
  // SDL converts whatever the card wants, so the mixer always sees its own format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) {
    log_line("Audio: no audio device: %s", SDL_GetError());
    mixer.set_self_clocked(true);
    return false;
  }
  mixer_ = &mixer;
  mixer.set_self_clocked(false);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::close() {
  // Closing the device ends the callback, so it has stopped pulling before the mixer goes back to
  // clocking itself.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (mixer_) mixer_->set_self_clocked(true);
  mixer_ = nullptr;
  if (started_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started_audio_ = false;
}

std::string AudioDevice::driver() const {
  const char* d = device_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "";
}

}  // namespace umbra
