/*
 * Keeps a list of buses that is only ever appended to, so an index stays valid for the object's
 * lifetime. Routes are stored as bus names and looked up again on each hop when a gain is worked
 * out. Levels stay in dB until that walk turns them into linear factors.
 */
#include "platform/audio_bus.h"

#include <algorithm>
#include <cmath>

namespace umbra {

// The floor also catches negative input, whose logarithm would be NaN.
float linear_to_db(float linear) { return 20.0f * std::log10(std::max(linear, 0.0001f)); }
float db_to_linear(float db) { return std::pow(10.0f, db / 20.0f); }

AudioBuses::AudioBuses() { buses_.push_back(Bus{"Master", "", 0.0f, false}); }

int AudioBuses::bus_index(std::string_view name) const {
  for (size_t i = 0; i < buses_.size(); ++i)
    if (buses_[i].name == name) return int(i);
  return -1;
}

int AudioBuses::add_bus(std::string_view name, std::string_view send) {
  // An existing bus keeps its route; the new send is ignored.
  if (int existing = bus_index(name); existing >= 0) return existing;
  // Looked up before the bus is appended, so a new bus naming itself as its send goes to Master.
  std::string to = bus_index(send) >= 0 ? std::string(send) : std::string("Master");
  buses_.push_back(Bus{std::string(name), std::move(to), 0.0f, false});
  return int(buses_.size()) - 1;
}

const std::string& AudioBuses::bus_name(int index) const {
  // Gives the returned reference something lasting to point at when the index is out of range.
  static const std::string none;
  return index >= 0 && index < bus_count() ? buses_[index].name : none;
}

const std::string& AudioBuses::bus_send(int index) const {
  static const std::string none;
  return index >= 0 && index < bus_count() ? buses_[index].send : none;
}

void AudioBuses::set_volume_db(int index, float db) {
  if (index >= 0 && index < bus_count()) buses_[index].volume_db = db;
}

float AudioBuses::volume_db(int index) const {
  return index >= 0 && index < bus_count() ? buses_[index].volume_db : 0.0f;
}

void AudioBuses::set_mute(int index, bool mute) {
  if (index >= 0 && index < bus_count()) buses_[index].mute = mute;
}

bool AudioBuses::is_mute(int index) const { return index >= 0 && index < bus_count() && buses_[index].mute; }

float AudioBuses::effective_gain(int index) const {
  float gain = 1.0f;
  // Sends only point at earlier buses, but a bounded walk keeps a bad route harmless.
  for (int hops = 0; index >= 0 && index < bus_count() && hops <= bus_count(); ++hops) {
    const Bus& b = buses_[index];
    if (b.mute) return 0.0f;
    // Multiplying factors adds decibels: -20 dB into a Master at -20 dB gives 0.1 * 0.1 = 0.01, or
    // -40 dB.
    gain *= db_to_linear(b.volume_db);
    if (b.send.empty()) break;
    index = bus_index(b.send);
  }
  return gain;
}

}  // namespace umbra
