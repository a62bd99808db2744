// UI toolkit cost: building and laying out a busy menu (a grid of 24 cards
// in a framed panel), a steady frame of it (update, draw, no layout), and a
// HUD-like refresh where most texts are set to what they already show.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "platform/batch_canvas.h"
#include "platform/font.h"

#include "../tests/platform/font_path.h"
#include "alloc_counter.h"

namespace {

using namespace umbra;

// The static's initialiser runs on the first call alone, so later harnesses skip the font setup.
// Harness calls this before it adds a node, so no text is measured with another default font
// first.
void use_real_font() {
  static bool done = [] {
    Font::set_default_path(umbra::testing::resource_font("DejaVuSans.ttf"));
    return true;
  }();
  (void)done;
}

// Borrowed pointers into the tree that build_menu fills; the tree owns the nodes, so a Menu is
// usable only while its screen stays attached.
struct Menu {
  std::vector<Label*> values;
  std::vector<Control*> all_containers;
};

// Builds the screen detached and hands it to root in the last step. The panel is sized from root's
// size at the time of the call.
Menu build_menu(Control* root) {
  Menu m;
  auto sp = ui::screen_panel(ui::panel_size(root->size(), {1060, 600}, 0.86f));
  VBoxContainer* body = sp.body;
  body->add_child(ui::title("Shop"));
  auto* grid = body->add<GridContainer>(6);
  grid->add_constant_override("h_separation", 10);
  grid->add_constant_override("v_separation", 10);
  for (int i = 0; i < 24; ++i) {
    auto* card = grid->add<PanelContainer>();
    card->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* col = card->add<VBoxContainer>();
    char buf[64];
    std::snprintf(buf, sizeof buf, "Offer %d", i + 1);
    col->add_child(ui::label(buf, 18, ui::ACCENT));
    col->add_child(ui::wrapped("Fires a slow bolt that splits on a hit, twice as often when hurt.", 14, ui::MUTED, 120));
    // Prices run 10, 17, 24 up to 171 for the last card (10 + 23 * 7). BM_UiRefreshTexts repeats
    // this formula to set unchanged texts, so the two must stay equal.
    std::snprintf(buf, sizeof buf, "%d", 10 + i * 7);
    m.values.push_back(col->add_child(ui::label(buf, 16)));
    col->add_child(ui::button("Buy", {}, 16, {0, 40}));
    m.all_containers.push_back(col);
  }
  auto* row = body->add<HBoxContainer>();
  row->set_alignment(BoxAlign::Center);
  for (const char* t : {"Reroll", "Lock", "Start Wave 6"}) row->add_child(ui::button(t));
  root->add_child(std::move(sp.root));
  return m;
}

struct Harness {
  SceneTree tree;
  ScaledLayer* layer;
  BatchCanvas canvas;
  Harness() {
    use_real_font();
    tree.set_view_size({1280, 720});
    layer = tree.root()->add<ScaledLayer>(nullptr, 2);
  }
  void frame() {
    tree.process(1.0f / 60.0f);
    canvas.begin_frame();
    tree.draw(canvas, {1280, 720});
  }
};

// Sums the layout counters of a whole subtree. Nodes that are not Controls add nothing, but their
// children are still visited. The counters are running totals, so callers subtract an earlier sum,
// which works only while no node joins or leaves in between.
int total_layouts(Node* n) {
  int k = 0;
  if (auto* c = dynamic_cast<Control*>(n)) k += c->layout_count();
  for (size_t i = 0; i < n->child_count(); ++i) k += total_layouts(n->child(i));
  return k;
}

void BM_UiBuildMenuFromScratch(benchmark::State& state) {
  Harness h;
  h.frame();
  for (auto _ : state) {
    build_menu(h.layer->root());
    // This loop never calls process(), so the layout is flushed by hand before the draw.
    ui_flush_layout(h.layer->root());
    h.canvas.begin_frame();
    h.tree.draw(h.canvas, {1280, 720});
    state.PauseTiming();
    // build_menu appended the screen, so it is the last child. Taking it out keeps menus from
    // piling up over the iterations, and the pause keeps its removal out of the measured time.
    Node* screen = h.layer->root()->child(h.layer->root()->child_count() - 1);
    h.layer->root()->remove_child(screen);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UiBuildMenuFromScratch)->Unit(benchmark::kMicrosecond);

void BM_UiSteadyFrame(benchmark::State& state) {
  Harness h;
  build_menu(h.layer->root());
  // Two frames before the first readings keep the initial layout and buffer growth out of the
  // counters.
  h.frame();
  h.frame();
  int layouts = total_layouts(h.tree.root());
  size_t allocs = 0;
  for (auto _ : state) {
    size_t before = umbra::bench::allocation_count();
    h.frame();
    allocs += umbra::bench::allocation_count() - before;
  }
  state.counters["layouts_per_frame"] = double(total_layouts(h.tree.root()) - layouts) / double(state.iterations());
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_UiSteadyFrame)->Unit(benchmark::kMicrosecond);

// Every value set each frame, one of them to a new text: only its own
// column and the chain above it re-sort, and only when its size changed.
void BM_UiRefreshTexts(benchmark::State& state) {
  Harness h;
  Menu m = build_menu(h.layer->root());
  h.frame();
  int n = 0;
  for (auto _ : state) {
    char buf[32];
    for (size_t i = 0; i < m.values.size(); ++i) {
      // The first label counts 0 to 999 and wraps, so its text differs from the frame before each
      // time. Going from 9 to 10 adds a digit, while 41 to 42 keeps the length; the other 23 get
      // the text they already have.
      std::snprintf(buf, sizeof buf, "%d", i == 0 ? n % 1000 : int(10 + i * 7));
      m.values[i]->set_text(buf);
    }
    ++n;
    h.frame();
  }
}
BENCHMARK(BM_UiRefreshTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
