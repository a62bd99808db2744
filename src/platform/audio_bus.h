// The audio buses: named levels in dB with mute, each routed into another bus
// ("Master" is always bus 0 and routes nowhere). The mixer reads the levels
// when it mixes; until then they are plain state that settings set and tests
// read. Main thread only; the mixer takes a copy of the levels per block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace umbra {

class AudioBuses {
 public:
  AudioBuses();

  int bus_count() const { return int(buses_.size()); }
  // Index of the bus with that name, or -1.
  int bus_index(std::string_view name) const;
  // Appends a bus routed into `send` (by name; an unknown send routes to
  // "Master"); returns its index, or the index of an existing bus of that name.
  int add_bus(std::string_view name, std::string_view send = "Master");
  const std::string& bus_name(int index) const;
  const std::string& bus_send(int index) const;

  // Out-of-range indices are ignored (reads give 0 dB, unmuted).
  void set_volume_db(int index, float db);
  float volume_db(int index) const;
  void set_mute(int index, bool mute);
  bool is_mute(int index) const;

  // The linear gain a signal entering the bus gets on its way out of
  // "Master": the product of every level on the route, 0 when any is muted.
  float effective_gain(int index) const;

 private:
  struct Bus {
    std::string name;
    std::string send;
    float volume_db = 0.0f;
    bool mute = false;
  };
  std::vector<Bus> buses_;
};

// 20·log10(max(linear, 0.0001)): silence is -80 dB rather than -infinity.
float linear_to_db(float linear);
float db_to_linear(float db);

}  // namespace umbra
