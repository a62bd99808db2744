/*
 * Turns the program's arguments into options in one pass from left to right, and builds the help
 * text. An option that takes a value consumes the next argument, and numbers must fill their whole
 * text. The first problem sets the result's error and ends the pass, so an empty error means
 * success, and options read before a problem stay set. The help text is written by hand, so a new
 * option needs both a branch in the parser and a line there.
 */
#include "app/command_line.h"

#include <charconv>

namespace umbra {
namespace {

// from_chars takes no leading space or plus sign, and the end check refuses leftovers, so "", " 5"
// and "12x" all fail, as does a number too large for T. out may have changed even on failure:
// "12x" leaves 12 in it.
template <class T>
bool parse_number(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "1280x720x2" fails on "720x2" and "x720" on its empty width. Both
// sides must lie in 64 to 16384, ends included.
bool parse_size(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return parse_number(text.substr(0, x), w) && parse_number(text.substr(x + 1), h) && w >= 64 && h >= 64 &&
         w <= 16384 && h <= 16384;
}

}  // namespace

CommandLineResult parse_command_line(const std::vector<std::string>& args) {
  CommandLineResult r;
  CommandLine& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop's own step then passes it. The value is taken as it
    // stands, even if it looks like an option: "--seed --mobile" fails as a bad seed. a still
    // refers to the option's name after the move.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--mobile") {
      o.mobile = true;
    } else if (a == "--portrait") {
      o.portrait = true;
    } else if (a == "--frame-stats") {
      o.frame_stats = true;
    } else if (a == "--frames") {
      if (!value(v)) break;
      // Zero is accepted; the sign needs its own test because "-5" parses as a number.
      if (!parse_number(v, o.frames) || o.frames < 0) {
        r.error = "--frames takes a whole number of frames";
        break;
      }
    } else if (a == "--seed") {
      if (!value(v)) break;
      if (!parse_number(v, o.seed)) {
        r.error = "--seed takes a whole number";
        break;
      }
      // Kept apart from the seed, so that an explicit seed of 0 differs from none given.
      o.has_seed = true;
    } else if (a == "--size") {
      if (!value(v)) break;
      if (!parse_size(v, o.width, o.height)) {
        r.error = "--size takes WIDTHxHEIGHT, for example 1280x720";
        break;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) break;
      // An empty name would read as "no screenshot asked for".
      if (o.screenshot.empty()) {
        r.error = "--screenshot needs a file name";
        break;
      }
    } else if (a == "--scene") {
      // Only an empty name is refused here; whether the scene exists is not checked.
      if (!value(o.scene)) break;
      if (o.scene.empty()) {
        r.error = "unknown scene '' (--scene needs a scene name)";
        break;
      }
    } else if (a == "--press") {
      if (!value(v)) break;
      // error is still empty on arrival, since any earlier problem would have ended the loop, so
      // text in it now comes from this list. Repeated --press options add up, while for the other
      // options with a value the last one wins.
      std::vector<ScriptedPress> more = parse_press_list(v, r.error);
      if (!r.error.empty()) break;
      o.presses.insert(o.presses.end(), more.begin(), more.end());
    } else if (a == "--ui-tree") {
      if (!value(o.ui_tree)) break;
      if (o.ui_tree.empty()) {
        r.error = "--ui-tree needs a file name";
        break;
      }
    } else {
      // Plain words and joined forms such as "--seed=5" end up here too, since names are compared
      // whole.
      r.error = "unknown option " + a;
      break;
    }
  }
  return r;
}

// scene_names goes in unchanged as the end of the last line, so the caller decides its order and
// separators.
std::string command_line_help(const std::string& scene_names) {
  return "Usage: umbrakin [options]\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n"
         "  --headless          no window, no audio device, nothing drawn\n"
         "  --frames N          run N frames, then exit\n"
         "  --screenshot FILE   after the frames, write what the window shows as PNG\n"
         "  --frame-stats       at the end, print the frames' update, draw, present and\n"
         "                      whole-frame times (median, 95th percentile, worst; in ms)\n"
         "                      as one JSON line\n"
         "  --seed N            seed the game's random sources, so a run replays exactly\n"
         "  --size WxH          window size in pixels (default 1280x720)\n"
         "  --mobile            behave as on a phone (touch stick, portrait default)\n"
         "  --portrait          start in a portrait window\n"
         "  --sim ...           the headless balance driver (umbrakin --sim --help)\n"
         "  --press LIST        scripted input: NAME@FRAME items joined by commas, each an input\n"
         "                      action or key name pressed at that frame and released at the next\n"
         "                      (\"ui_down@30,ui_accept@40,Escape@90\")\n"
         "  --ui-tree FILE      after the frames, write the visible UI as JSON (kinds, texts,\n"
         "                      rectangles in window pixels, focus, the top-most layer)\n"
         "  --describe-music FILE...  one JSON line per song: its track record, tag and key\n"
         "  --scene NAME        open a prepared, seeded scene: " +
         scene_names + "\n";
}

}  // namespace umbra
