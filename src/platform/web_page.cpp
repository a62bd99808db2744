/*
 * Calls from C++ into the page's JavaScript through EM_ASM, with plain versions for builds outside
 * a browser. A file pick comes in two halves: pick_files keeps the callback and opens an input
 * element, and once the page has put the chosen files in window.umbrFiles it calls the exported
 * umbr_files_ready, which copies them into C++ memory and runs the callback. The callback and the
 * page's list are single slots, so there is room for one pick at a time.
 */
#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace umbra::web {
namespace {

std::function<void(std::vector<PickedFile>)> g_picked;

// window.umbrFiles holds [name, ArrayBuffer] pairs; anything else in a slot
// arrives without bytes and is skipped by the taker.
std::vector<PickedFile> take_page_files() {
  std::vector<PickedFile> out;
  int count = EM_ASM_INT({ return Array.isArray(window.umbrFiles) ? window.umbrFiles.length : 0; });
  for (int i = 0; i < count; ++i) {
    PickedFile file;
    // Pointers are 32 bits wide in the page's memory.
    char* name = reinterpret_cast<char*>(EM_ASM_INT(
        {
          const entry = window.umbrFiles[$0];
          const name = entry && entry[0] != null ? String(entry[0]) : "";
          return stringToNewUTF8(name);
        },
        i));
    // stringToNewUTF8 allocates the text with malloc, so it is freed here once copied.
    if (name) {
      file.name = name;
      std::free(name);
    }
    int size = EM_ASM_INT(
        {
          const entry = window.umbrFiles[$0];
          return entry && entry[1] instanceof ArrayBuffer ? entry[1].byteLength : -1;
        },
        i);
    // -1 marks a slot without a byte buffer and leaves `bytes` unset; a size of 0 is a real empty
    // file and gets an empty vector.
    if (size >= 0) {
      file.bytes.emplace(size_t(size));
      // The vector already has its full size, because the page writes straight into its storage.
      EM_ASM({ HEAPU8.set(new Uint8Array(window.umbrFiles[$0][1]), $1); }, i, file.bytes->data());
    }
    out.push_back(std::move(file));
  }
  // Lets the page drop the buffers, now that they are copied.
  EM_ASM({ window.umbrFiles = []; });
  return out;
}

}  // namespace

void persist_data() {
  EM_ASM({
    if (Module.umbrPersist) Module.umbrPersist();
  });
}

void pick_files(std::string_view accept, std::function<void(std::vector<PickedFile>)> done) {
  g_picked = std::move(done);
  // UTF8ToString reads up to a terminating zero, which a string_view need not have.
  std::string accept_text(accept);
  EM_ASM(
      {
        window.umbrFilesReady = function() { Module._umbr_files_ready(); };
        const input = document.createElement("input");
        input.type = "file";
        input.multiple = true;
        input.accept = UTF8ToString($0);
        input.style.display = "none";
        input.addEventListener("change", async function() {
          const chosen = Array.from(input.files || []);
          const pairs = [];
          for (const f of chosen) {
            // A file that can't be read is logged and left out; the others still arrive.
            try {
              pairs.push([f.name, await f.arrayBuffer()]);
            } catch (e) {
              console.log("Music: can't read " + f.name + " from the page (" + e + ")");
            }
          }
          input.remove();
          // The list must be in place before the next call, which reads it at once.
          window.umbrFiles = pairs;
          window.umbrFilesReady();
        });
        document.body.appendChild(input);
        input.click();
      },
      accept_text.c_str());
}

bool open_in_new_tab(std::string_view url) {
  std::string text(url);
  // A tab opened with noopener answers null, so there is nothing to check.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, text.c_str());
  return true;
}

void resume_audio() {
  EM_ASM({
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  });
}

void first_frame_drawn() {
  EM_ASM({
    if (Module.umbrFirstFrame) Module.umbrFirstFrame();
  });
}

}  // namespace umbra::web

extern "C" EMSCRIPTEN_KEEPALIVE void umbr_files_ready() {
  std::vector<umbra::web::PickedFile> files = umbra::web::take_page_files();
  // Moved to a local first, so the callback may start another pick without overwriting the
  // function that is running.
  if (auto done = std::move(umbra::web::g_picked)) done(std::move(files));
}

#else

namespace umbra::web {

void persist_data() {}
void pick_files(std::string_view, std::function<void(std::vector<PickedFile>)> done) {
  // Answers before pick_files returns, unlike the browser build.
  if (done) done({});
}
bool open_in_new_tab(std::string_view) { return false; }
void resume_audio() {}
void first_frame_drawn() {}

}  // namespace umbra::web

#endif
