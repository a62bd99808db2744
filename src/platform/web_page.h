// The bridge to the page a browser build runs in: the persistent data folder
// (kept in the browser's IndexedDB and written back after each change), the
// page's file picker, opening an address in a new tab, and the page's audio
// context, which browsers keep silent until the player first touches a key
// or the pointer. Outside a browser every operation does nothing (and the
// picker answers with no files) so callers need not ask which build they are in.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace umbra::web {

// True in a browser build.
constexpr bool in_browser() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

// Queues writing the data folder back to IndexedDB. Calls during a write are
// folded into one more write after it, so the last change always lands.
void persist_data();

struct PickedFile {
  std::string name;
  std::optional<std::vector<uint8_t>> bytes;  // nothing when the page gave no byte buffer
};
// Opens the page's file picker for several files matching `accept` (the file
// input's accept list). `done` runs once the page has read every chosen file,
// from the page's own callback (not during a frame).
void pick_files(std::string_view accept, std::function<void(std::vector<PickedFile>)> done);

// Opens an http(s) address in a new tab.
bool open_in_new_tab(std::string_view url);

// Lets the page's audio context play; call it from the handling of an input event.
void resume_audio();

// Tells the page the first frame is drawn, so it takes its loading bar away.
void first_frame_drawn();

}  // namespace umbra::web
