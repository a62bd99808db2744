/*
 * Walks the node tree to report what is on screen: the listed controls with their text and state,
 * the rectangles that take input, and the panels in higher canvas layers. The three visitors share
 * one scheme: going down from the root they multiply opacity, narrow a clip rectangle and drop a
 * hidden or dying branch whole. They start with a practically unbounded clip and full opacity.
 * ui_tree_json() turns the entry list into window pixels.
 */
#include "platform/ui/ui_tree.h"

#include <cmath>

#include "platform/node.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/tab_container.h"

namespace umbra {
namespace {

// Opacity below this counts as not shown (banners between messages).
constexpr float SHOWN_ALPHA = 0.02f;

struct Kind {
  const char* name;
  bool interactive;
};

// The kind of a control worth listing, or a null name.
Kind kind_of(const Control* c) {
  // The first match wins, so a class has to be tested before its bases. A new kind of button goes
  // above the BaseButton test, or it is reported as "button".
  if (dynamic_cast<const Switch*>(c)) return {"switch", true};
  if (dynamic_cast<const CheckBox*>(c)) return {"check_box", true};
  if (dynamic_cast<const OptionButton*>(c)) return {"option_button", true};
  if (dynamic_cast<const BaseButton*>(c)) return {"button", true};
  if (dynamic_cast<const HSlider*>(c)) return {"slider", true};
  if (dynamic_cast<const NumberBox*>(c)) return {"number_box", true};
  if (dynamic_cast<const ProgressBar*>(c)) return {"progress_bar", false};
  if (dynamic_cast<const Label*>(c)) return {"label", false};
  // The bar's tabs are listed (and pressed) one by one; the container is their frame.
  if (dynamic_cast<const TabContainer*>(c)) return {"tab_container", false};
  if (dynamic_cast<const ScrollContainer*>(c)) return {"scroll_container", false};
  if (dynamic_cast<const PanelContainer*>(c) || dynamic_cast<const Panel*>(c)) return {"panel", false};
  if (dynamic_cast<const ImageRect*>(c)) return {"image", false};
  // Other controls are listed if their focus mode is All. The rest get the null name: they have no
  // entry, but their children are still visited.
  if (c->focus_mode == FocusMode::All) return {"control", true};
  return {nullptr, false};
}

std::string text_of(const Control* c) {
  if (auto* b = dynamic_cast<const Button*>(c)) return b->text();
  if (auto* l = dynamic_cast<const Label*>(c)) return l->text();
  if (auto* n = dynamic_cast<const NumberBox*>(c)) return n->display_text();
  return {};
}

struct Walk {
  Control* top;
  Control* focus;
  std::vector<UiTreeEntry> out;

  // `clip` is the part of the view the branch may show in; `alpha` its opacity.
  void visit(Node* n, Rect2 clip, float alpha, bool in_top) {
    if (!n->visible || n->is_queued_for_deletion()) return;
    // Opacity multiplies on the way down: 0.1 inside 0.1 gives 0.01, which is below SHOWN_ALPHA,
    // so the branch is skipped.
    alpha *= n->modulate.a;
    if (alpha < SHOWN_ALPHA) return;
    auto* c = dynamic_cast<Control*>(n);
    if (c) {
      // in_top is passed by value, so it holds for this control and its descendants but not for
      // its siblings.
      if (c == top) in_top = true;
      Rect2 r = c->screen_rect();
      Rect2 seen = clip.intersection(r);
      Kind k = kind_of(c);
      // What clipping leaves at half a unit or less gets no entry. The children are visited all
      // the same, since they may lie outside their parent.
      if (k.name && seen.size.x > 0.5f && seen.size.y > 0.5f) {
        UiTreeEntry e;
        e.kind = k.name;
        e.text = text_of(c);
        e.rect = seen;
        e.focused = c == focus;
        e.focusable = c->focus_mode == FocusMode::All && c->can_take_focus();
        auto* b = dynamic_cast<const BaseButton*>(c);
        e.disabled = b && b->disabled();
        e.interactive = k.interactive && c->mouse_filter != MouseFilter::Ignore;
        e.top = !top || in_top;
        e.control = c;
        out.push_back(e);
        if (auto* tabs = dynamic_cast<const TabContainer*>(c)) add_tabs(*tabs, clip, e);
      }
      Rect2 local;
      // Done after the control's own entry, which only its ancestors may cut. Just the yes or no
      // is used here: children are cut to the whole rectangle r.
      if (c->clips_children(local)) clip = clip.intersection(r);
    }
    for (size_t i = 0; i < n->child_count(); ++i) {
      Node* ch = n->child(i);
      // A canvas layer draws in its own space, unclipped by what holds it.
      visit(ch, ch->is_canvas_layer() ? Rect2{{-1e7f, -1e7f}, {2e7f, 2e7f}} : clip, alpha, in_top);
    }
  }

  // Adds one entry per tab in index order, without a size test, so a tab that is clipped away
  // still has its entry. Focus and top state come from the container's entry: while the container
  // has focus, its current tab is the focused one.
  void add_tabs(const TabContainer& tabs, Rect2 clip, const UiTreeEntry& bar) {
    Transform2D t = tabs.screen_transform();
    for (int i = 0; i < tabs.tab_count(); ++i) {
      Rect2 local = tabs.tab_rect(i);
      Vec2 a = t.xform(local.position), b = t.xform(local.end());
      UiTreeEntry e;
      e.kind = "tab";
      e.text = tabs.tab_title(i);
      // min and fabs put the corners in order under a mirroring transform: x of 300 and 200 give
      // position 200 and width 100.
      e.rect = clip.intersection({{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}});
      e.focused = bar.focused && i == tabs.current_tab();
      e.disabled = tabs.is_tab_disabled(i);
      e.interactive = true;
      e.top = bar.top;
      out.push_back(e);
    }
  }
};

// The rectangles of the controls that take the pointer or the focus.
struct ControlRects {
  const Control* top;
  int below_layer;
  std::vector<Rect2>& out;

  void visit(const Node* n, Rect2 clip, float alpha, int layer, bool in_top) {
    if (!n->visible || n->is_queued_for_deletion()) return;
    alpha *= n->modulate.a;
    if (alpha < SHOWN_ALPHA) return;
    if (n->is_canvas_layer()) {
      layer = static_cast<const CanvasLayer*>(n)->layer;
      // With below_layer 10, a layer numbered 10 is dropped with all it holds, even a nested layer
      // with a lower number, while 9 is kept.
      if (layer >= below_layer) return;
    }
    if (auto* c = dynamic_cast<const Control*>(n)) {
      if (c == top) in_top = true;
      Rect2 r = c->screen_rect();
      if (top && !in_top) {
        // Under an open screen or pop-up: nothing there takes input.
      } else if (auto* tabs = dynamic_cast<const TabContainer*>(c)) {
        // The tabs are added in place of the container's whole rectangle, so its page area does
        // not count by itself. Disabled tabs are included.
        Transform2D t = tabs->screen_transform();
        for (int i = 0; i < tabs->tab_count(); ++i) {
          Rect2 local = tabs->tab_rect(i);
          add(clip, Rect2{t.xform(local.position), local.size * t.uniform_scale()});
        }
      } else if (bool takes_focus = c->focus_mode == FocusMode::All && c->can_take_focus();
                 takes_focus || (kind_of(c).interactive && c->mouse_filter != MouseFilter::Ignore)) {
        // Either way of taking input is enough: a focusable control counts even when it ignores
        // the mouse.
        add(clip, r);
      }
      Rect2 local;
      if (c->clips_children(local)) clip = clip.intersection(r);
    }
    for (size_t i = 0; i < n->child_count(); ++i) {
      const Node* ch = n->child(i);
      visit(ch, ch->is_canvas_layer() ? Rect2{{-1e7f, -1e7f}, {2e7f, 2e7f}} : clip, alpha, layer, in_top);
    }
  }
  void add(Rect2 clip, Rect2 r) {
    Rect2 seen = clip.intersection(r);
    if (seen.size.x > 0.5f && seen.size.y > 0.5f) out.push_back(seen);
  }
};

// The rectangles of the panels drawn in canvas layers above a given one.
struct CoverRects {
  int above_layer;
  std::vector<Rect2>& out;

  void visit(const Node* n, Rect2 clip, float alpha, int layer) {
    if (!n->visible || n->is_queued_for_deletion()) return;
    alpha *= n->modulate.a;
    if (alpha < SHOWN_ALPHA) return;
    if (n->is_canvas_layer()) layer = static_cast<const CanvasLayer*>(n)->layer;
    if (auto* c = dynamic_cast<const Control*>(n)) {
      Rect2 r = c->screen_rect();
      // Strictly above: with above_layer 5, a panel in layer 5 is no cover, one in layer 6 is.
      if (layer > above_layer && (dynamic_cast<const PanelContainer*>(c) || dynamic_cast<const Panel*>(c))) {
        Rect2 seen = clip.intersection(r);
        if (seen.size.x > 0.5f && seen.size.y > 0.5f) out.push_back(seen);
        // What a panel holds draws within it (or is clipped by it).
        return;
      }
      Rect2 local;
      if (c->clips_children(local)) clip = clip.intersection(r);
    }
    for (size_t i = 0; i < n->child_count(); ++i) {
      const Node* ch = n->child(i);
      visit(ch, ch->is_canvas_layer() ? Rect2{{-1e7f, -1e7f}, {2e7f, 2e7f}} : clip, alpha, layer);
    }
  }
};

}  // namespace

void ui_control_rects(SceneTree& tree, int below_layer, std::vector<Rect2>& out) {
  // Old results are dropped first, so a caller can pass the same vector again and again.
  out.clear();
  ControlRects walk{ui_top_layer(tree), below_layer, out};
  walk.visit(tree.root(), {{-1e7f, -1e7f}, {2e7f, 2e7f}}, 1.0f, 0, false);
}

void ui_cover_rects(SceneTree& tree, int above_layer, std::vector<Rect2>& out) {
  CoverRects walk{above_layer, out};
  walk.visit(tree.root(), {{-1e7f, -1e7f}, {2e7f, 2e7f}}, 1.0f, 0);
}

std::vector<UiTreeEntry> ui_tree_entries(SceneTree& tree) {
  Walk w{ui_top_layer(tree), ui_focus_owner(tree), {}};
  w.visit(tree.root(), {{-1e7f, -1e7f}, {2e7f, 2e7f}}, 1.0f, false);
  // out is a member of w, not a local of its own, so without the move the vector would be copied.
  return std::move(w.out);
}

ordered_json ui_tree_json(SceneTree& tree) {
  float px = tree.stretch();
  Vec2 view = tree.view_size();
  ordered_json controls = ordered_json::array();
  for (const UiTreeEntry& e : ui_tree_entries(tree)) {
    // Entries are in view units, and the stretch turns them into window pixels: at 1.5, 10.4
    // becomes 15.6 and rounds to 16. Position and size are rounded separately, so x plus width may
    // be a pixel off the rounded right edge.
    auto whole = [px](float v) { return std::lround(v * px); };
    controls.push_back(ordered_json{{"kind", e.kind},
                                    {"text", e.text},
                                    {"rect", {whole(e.rect.position.x), whole(e.rect.position.y), whole(e.rect.size.x),
                                              whole(e.rect.size.y)}},
                                    {"focused", e.focused},
                                    {"focusable", e.focusable},
                                    {"disabled", e.disabled},
                                    {"top", e.top}});
  }
  return ordered_json{{"window", {std::lround(view.x * px), std::lround(view.y * px)}}, {"controls", controls}};
}

}  // namespace umbra
