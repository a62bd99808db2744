#include "game/scenes/codex_scene.h"

#include <array>
#include <memory>
#include <string>

#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/codex_screen.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"

namespace umbra {

namespace {

constexpr std::array<std::string_view, 5> NAMES = {"codex", "codex-items", "codex-enemies", "codex-history",
                                                   "codex-records"};

// Builds the codex once in the tree, so the screen sees its layer's size.
class CodexScene : public Node {
 public:
  CodexScene(GameContext& context, int tab) : Node("CodexScene"), ctx_(context) {
    // A fixed clock: each filed run one day later than the one before.
    auto day = std::make_shared<int>(0);
    profile_ = std::make_unique<Profile>(ProfileDesc{.data_dir = "", .now_text = [day] {
      int d = ++*day;
      return "2026-03-0" + std::to_string(d) + "T2" + std::to_string(d % 4) + ":15:42";
    }});
    seed_codex_profile(*profile_);
    ctx_.profile = profile_.get();
    // The scene's own memory: it opens on its tab whatever the game remembers.
    memory_.codex_tab = tab;
    ctx_.screens = &memory_;
  }
  void ready() override {
    ui::show_focus(true);
    // The window's shape picks the layout space before the screen reads its
    // size; the game would do this on its first frame, after the scene's build.
    if (ctx_.settings) ctx_.settings->device().check_window();
    auto* layer = add<ScaledLayer>(ctx_.settings, 2);
    layer->refresh_scale();
    layer->apply();
    layer->root()->add<CodexScreen>(ctx_);
  }

 private:
  GameContext ctx_;
  ScreenMemory memory_;
  std::unique_ptr<Profile> profile_;
};

}  // namespace

void seed_codex_profile(Profile& p) {
  for (std::string_view w : {"gaze_bolt", "barbed_lash", "ichor_spit"}) p.discover("weapons", w);
  p.unlock_weapon("ichor_spit");
  for (std::string_view i : {"thick_eyelid", "second_iris", "racing_pulse", "tear_ducts"}) p.discover("items", i);
  for (std::string_view e : {"stray_thought", "intrusive_thought", "earworm", "deja_vu", "nagging_doubt",
                             "the_blackout"})
    p.discover("enemies", e);
  struct Run {
    const char* result;
    int wave, level, kills;
    double time;
    const char* weapon;
    int elites, bosses, memories;
  };
  const Run runs[] = {
      {"died", 4, 0, 61, 190.0, "gaze_bolt", 0, 0, 140},
      {"died", 11, 0, 402, 835.5, "barbed_lash", 3, 1, 910},
      {"won", 20, 0, 1310, 2405.0, "gaze_bolt", 14, 2, 3620},
      {"quit", 7, 1, 233, 512.0, "ichor_spit", 2, 0, 480},
      {"died", 13, 1, 640, 1190.0, "old_weapon", 6, 1, 1500},
      {"won", 20, 1, 1422, 2580.0, "ichor_spit", 18, 2, 3900},
  };
  for (const Run& r : runs)
    p.record_run(Json{{"result", r.result}, {"wave", r.wave}, {"level", r.level}, {"kills", r.kills},
                      {"time", r.time}, {"weapon", r.weapon}, {"elites", r.elites}, {"bosses", r.bosses},
                      {"memories", r.memories}});
}

std::span<const std::string_view> codex_scene_names() { return NAMES; }

std::unique_ptr<Node> make_codex_scene(std::string_view name, GameContext& context) {
  for (size_t i = 0; i < NAMES.size(); ++i)
    if (NAMES[i] == name) return std::make_unique<CodexScene>(context, int(i));
  return nullptr;
}

}  // namespace umbra
