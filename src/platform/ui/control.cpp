#include "platform/ui/control.h"

#include <cmath>

#include "platform/font.h"
#include "platform/ui/tooltip.h"

namespace umbra {

// --------------------------------------------------------------- tree state

struct GuiState {
  NodeRef<Control> focus;
  NodeRef<Control> hovered;
  NodeRef<Control> captured;
  UiActions actions = UiActions::defaults();
  // The pointer event that already chose the hovered control, and whether a
  // Stop control chose it (one that lets the pointer pass only holds the
  // hover until a Stop control below claims it).
  const InputEvent* hover_event = nullptr;
  Vec2 hover_event_pos;
  bool hover_by_stop = false;
  float hover_time = 0.0f;
  Vec2 pointer;
  NodeRef<Node> tooltip;
  NodeRef<Control> tooltip_owner;
  std::function<void(std::string_view)> play_sound;

  static GuiState* of(SceneTree* tree) {
    if (!tree) return nullptr;
    auto& s = tree->ui_state();
    if (!s) s = std::make_shared<GuiState>();
    return static_cast<GuiState*>(s.get());
  }

  void set_hovered(Control* c) {
    Control* old = hovered.get();
    if (old == c) return;
    hovered = c;
    hover_time = 0.0f;
    close_tooltip();
    if (old) {
      old->hover_changed(false);
      old->mouse_exited.emit();
    }
    if (c) {
      c->hover_changed(true);
      c->mouse_entered.emit();
    }
  }
  void close_tooltip() {
    if (Node* t = tooltip.get()) t->queue_free();
    tooltip.reset();
    tooltip_owner.reset();
  }
  // A layer opened (or shown) over the tooltip's owner hides what it points at.
  void layer_opened(const Control* layer) {
    Control* owner = tooltip_owner.get();
    if (owner && owner != layer && !layer->is_ancestor_of(owner)) close_tooltip();
  }
};

void set_ui_actions(SceneTree& tree, UiActions actions) { GuiState::of(&tree)->actions = std::move(actions); }
const UiActions& ui_actions(SceneTree& tree) { return GuiState::of(&tree)->actions; }
Control* ui_hovered(SceneTree& tree) { return GuiState::of(&tree)->hovered.get(); }
Control* ui_focus_owner(SceneTree& tree) { return GuiState::of(&tree)->focus.get(); }
void set_ui_sound_player(SceneTree& tree, std::function<void(std::string_view)> play) {
  GuiState::of(&tree)->play_sound = std::move(play);
}
void play_ui_sound(const Node& from, std::string_view id) {
  GuiState* g = GuiState::of(from.tree());
  if (g && g->play_sound) g->play_sound(id);
}

static void flush_once(Node* n) {
  if (auto* c = dynamic_cast<Control*>(n)) c->flush_layout();
  for (size_t i = 0; i < n->child_count(); ++i) flush_once(n->child(i));
}
static bool any_dirty(Node* n) {
  if (auto* c = dynamic_cast<Control*>(n); c && c->needs_layout()) return true;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (any_dirty(n->child(i))) return true;
  return false;
}

void ui_flush_layout(Node* root) {
  if (!root) return;
  // Wrapped text learns its width in one pass and its height in the next.
  for (int pass = 0; pass < 4; ++pass) {
    flush_once(root);
    if (!any_dirty(root)) break;
  }
}

// ------------------------------------------------------------------ control

Control::Control() : Node("Control") {}
Control::Control(std::string name) : Node(std::move(name)) {}
// The theme connection is tracked: it drops itself when the control goes.
Control::~Control() = default;

std::span<const std::string_view> Control::theme_kinds() const {
  static constexpr std::string_view k[] = {"Control"};
  return k;
}

void Control::set_size(Vec2 s) {
  requested_size_ = s;
  Vec2 m = combined_minimum_size();
  s = {std::max(s.x, m.x), std::max(s.y, m.y)};
  if (s == size_) return;
  size_ = s;
  queue_layout();
  size_changed();
  resized.emit();
}

Transform2D Control::screen_transform() const {
  for (const Node* n = parent(); n; n = n->parent()) {
    if (n->is_canvas_layer()) return static_cast<const CanvasLayer*>(n)->layer_transform * global_transform();
  }
  if (tree()) return tree()->world_view_transform() * global_transform();
  return global_transform();
}

Rect2 Control::screen_rect() const {
  Transform2D t = screen_transform();
  Vec2 a = t.xform({0, 0}), b = t.xform(size_);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
}

Rect2 Control::screen_focus_rect() const {
  Transform2D t = screen_transform();
  Rect2 local = focus_rect();
  Vec2 a = t.xform(local.position), b = t.xform(local.end());
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
}

Vec2 Control::to_local(Vec2 window_point) const { return screen_transform().affine_inverse().xform(window_point); }

void Control::set_custom_minimum_size(Vec2 s) {
  if (s == custom_min_) return;
  custom_min_ = s;
  update_minimum_size();
}

void Control::check_children() const {
  // Children added or removed outside a tree leave no other trace.
  if (child_count() == counted_children_) return;
  counted_children_ = child_count();
  min_valid_ = false;
  const_cast<Control*>(this)->layout_dirty_ = true;
}

Vec2 Control::combined_minimum_size() const {
  check_children();
  if (!min_valid_) {
    ensure_theme();
    Vec2 own = get_minimum_size();
    min_cache_ = {std::max(own.x, custom_min_.x), std::max(own.y, custom_min_.y)};
    min_valid_ = true;
  }
  return min_cache_;
}

void Control::update_minimum_size() {
  // Climb only when the value really moved: an unchanged text or a colour
  // change of the theme must not re-sort the containers above.
  bool had = min_valid_;
  Vec2 old = min_cache_;
  min_valid_ = false;
  if (had && combined_minimum_size() == old) return;
  minimum_size_changed.emit();
  if (auto* p = dynamic_cast<Control*>(parent())) {
    p->child_minimum_size_changed();
  } else {
    // Without a parent control nothing else would fit it to its new minimum.
    set_size(requested_size_);
  }
}

void Control::child_minimum_size_changed() { queue_layout(); }

void Control::set_h_size_flags(uint8_t f) {
  if (f == h_size_flags) return;
  h_size_flags = f;
  if (auto* p = dynamic_cast<Control*>(parent())) p->queue_layout();
}
void Control::set_v_size_flags(uint8_t f) {
  if (f == v_size_flags) return;
  v_size_flags = f;
  if (auto* p = dynamic_cast<Control*>(parent())) p->queue_layout();
}
void Control::set_stretch_ratio(float r) {
  if (r == stretch_ratio) return;
  stretch_ratio = r;
  if (auto* p = dynamic_cast<Control*>(parent())) p->queue_layout();
}

void Control::queue_layout() { layout_dirty_ = true; }

void Control::flush_layout() {
  if (child_count() != counted_children_) {
    check_children();
    update_minimum_size();
  }
  if (visible != last_visible_) {
    // Written straight to Node::visible: catch up here.
    last_visible_ = visible;
    visibility_changed();
  }
  if (!layout_dirty_) return;
  layout_dirty_ = false;
  ++layout_count_;
  ensure_theme();
  layout_children();
}

void Control::layout_children() {
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* c = dynamic_cast<Control*>(child(i))) c->apply_anchors(size_);
}

// --- anchors ------------------------------------------------------------------

void Control::set_anchor(Side side, float value) {
  anchored_ = true;
  anchors[int(side)] = value;
  if (auto* p = dynamic_cast<Control*>(parent())) p->queue_layout();
}
void Control::set_offset(Side side, float value) {
  anchored_ = true;
  offsets[int(side)] = value;
  if (auto* p = dynamic_cast<Control*>(parent())) p->queue_layout();
}

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
  float l = 0, t = 0, r = 0, b = 0;
  switch (preset) {
    case LayoutPreset::TopLeft: break;
    case LayoutPreset::TopRight: l = r = 1; break;
    case LayoutPreset::BottomLeft: t = b = 1; break;
    case LayoutPreset::BottomRight: l = r = t = b = 1; break;
    case LayoutPreset::CenterLeft: t = b = 0.5f; break;
    case LayoutPreset::CenterTop: l = r = 0.5f; break;
    case LayoutPreset::CenterRight: l = r = 1; t = b = 0.5f; break;
    case LayoutPreset::CenterBottom: l = r = 0.5f; t = b = 1; break;
    case LayoutPreset::Center: l = r = t = b = 0.5f; break;
    case LayoutPreset::LeftWide: b = 1; break;
    case LayoutPreset::TopWide: r = 1; break;
    case LayoutPreset::RightWide: l = r = 1; b = 1; break;
    case LayoutPreset::BottomWide: t = b = 1; r = 1; break;
    case LayoutPreset::FullRect: r = b = 1; break;
  }
  anchored_ = true;
  anchors = {l, t, r, b};
  if (!keep_offsets) {
    // Point presets keep the control's current size around the anchor point.
    Vec2 s = size_;
    float ox = l == r ? (l == 0.5f ? -s.x * 0.5f : (l == 1 ? -s.x : 0)) : 0;
    float oy = t == b ? (t == 0.5f ? -s.y * 0.5f : (t == 1 ? -s.y : 0)) : 0;
    offsets = {ox, oy, l == r ? ox + s.x : 0, t == b ? oy + s.y : 0};
  }
  if (auto* p = dynamic_cast<Control*>(parent())) p->queue_layout();
}

void Control::apply_anchors(Vec2 parent_size) {
  if (!anchored_) {
    // Placed by hand: keep its place, only keep it at least its minimum size.
    set_size(requested_size_);
    return;
  }
  Vec2 a{anchors[0] * parent_size.x + offsets[0], anchors[1] * parent_size.y + offsets[1]};
  Vec2 b{anchors[2] * parent_size.x + offsets[2], anchors[3] * parent_size.y + offsets[3]};
  Vec2 want{b.x - a.x, b.y - a.y};
  Vec2 m = combined_minimum_size();
  // A control that cannot shrink to its anchors grows from the side its
  // anchors favour (centred anchors grow both ways).
  if (want.x < m.x) {
    float grow = m.x - want.x;
    float bias = anchors[0] == anchors[2] ? anchors[0] : 0.0f;
    a.x -= grow * bias;
    want.x = m.x;
  }
  if (want.y < m.y) {
    float grow = m.y - want.y;
    float bias = anchors[1] == anchors[3] ? anchors[1] : 0.0f;
    a.y -= grow * bias;
    want.y = m.y;
  }
  position = a;
  set_size(want);
}

// --- visibility -------------------------------------------------------------------

void Control::set_visible(bool v) {
  if (visible == v) return;
  visible = v;
  last_visible_ = v;
  visibility_changed();
}

void Control::visibility_changed() {
  if (visible && focus_layer && is_visible_in_tree())
    if (GuiState* g = GuiState::of(tree())) g->layer_opened(this);
  if (!visible) {
    if (GuiState* g = GuiState::of(tree())) {
      Control* f = g->focus.get();
      if (f && (f == this || is_ancestor_of(f))) f->release_focus();
      Control* h = g->hovered.get();
      if (h && (h == this || is_ancestor_of(h))) g->set_hovered(nullptr);
    }
  }
  if (auto* p = dynamic_cast<Control*>(parent())) p->child_minimum_size_changed();
}

bool Control::clips_children(Rect2& local_rect) const {
  if (!clip_contents) return false;
  local_rect = {{0, 0}, size_};
  return true;
}

// --- theme --------------------------------------------------------------------

void Control::set_theme(Theme* theme) {
  if (theme == theme_) return;
  theme_ = theme;
  propagate_theme();
}

// Through every node: pop-up layers hold controls that wear the owner's theme.
static void propagate_below(Node* n) {
  for (size_t i = 0; i < n->child_count(); ++i) {
    Node* ch = n->child(i);
    auto* c = dynamic_cast<Control*>(ch);
    if (c && c->own_theme()) continue;  // its own theme is unchanged
    if (c) c->propagate_theme();
    else propagate_below(ch);
  }
}

void Control::propagate_theme() {
  connect_theme();
  theme_dirty();
  propagate_below(this);
}

Theme& Control::effective_theme() const {
  for (const Node* n = this; n; n = n->parent())
    if (auto* c = dynamic_cast<const Control*>(n); c && c->theme_) return *c->theme_;
  return Theme::fallback();
}

void Control::connect_theme() {
  if (!is_inside_tree()) {
    // Only controls in a tree listen; the others look their theme up.
    disconnect_theme();
    return;
  }
  Theme* t = &effective_theme();
  if (t == connected_theme_) return;
  if (connected_theme_ && theme_conn_) connected_theme_->changed.disconnect(theme_conn_);
  connected_theme_ = t;
  theme_conn_ = t->changed.connect(*this, [this] { theme_dirty(); });
}

void Control::disconnect_theme() {
  if (connected_theme_ && theme_conn_) connected_theme_->changed.disconnect(theme_conn_);
  connected_theme_ = nullptr;
  theme_conn_ = 0;
}

void Control::theme_dirty() {
  resolved_theme_ = nullptr;
  update_minimum_size();
}

const Theme& Control::current_theme() const {
  // In a tree the theme in effect is known from entering it (or from the
  // last theme change above); outside one, walk up to find it.
  return connected_theme_ ? *connected_theme_ : effective_theme();
}

void Control::ensure_theme() const {
  const Theme* t = &current_theme();
  if (resolved_theme_ == t && resolved_version_ == t->version()) return;
  resolved_theme_ = t;
  resolved_version_ = t->version();
  const_cast<Control*>(this)->theme_changed();
}

template <class V>
static const V* find_override(const std::vector<std::pair<std::string, V>>& v, std::string_view name) {
  for (auto& [k, val] : v)
    if (k == name) return &val;
  return nullptr;
}
template <class V>
static void set_override(std::vector<std::pair<std::string, V>>& v, std::string_view name, const V& val) {
  for (auto& [k, old] : v)
    if (k == name) {
      old = val;
      return;
    }
  v.emplace_back(std::string(name), val);
}

void Control::add_style_override(std::string_view name, const StyleBox& box) {
  set_override(overrides_.styles, name, box);
  theme_dirty();
}
void Control::add_color_override(std::string_view name, Color c) {
  set_override(overrides_.colors, name, c);
  theme_dirty();
}
void Control::add_constant_override(std::string_view name, float v) {
  set_override(overrides_.constants, name, v);
  theme_dirty();
}
void Control::add_font_size_override(std::string_view name, float size) {
  set_override(overrides_.font_sizes, name, size);
  theme_dirty();
}
void Control::remove_overrides() {
  overrides_ = {};
  theme_dirty();
}

// Looks a value up in the overrides, then per kind in the theme, then in the
// fallback theme.
template <class V, class Get>
static std::optional<V> lookup(const Control& c, const Theme& theme, std::string_view variation,
                               std::span<const std::string_view> kinds, Get get) {
  if (!variation.empty())
    if (auto v = get(theme, variation)) return v;
  for (auto k : kinds)
    if (auto v = get(theme, k)) return v;
  const Theme& fb = Theme::fallback();
  if (&fb != &theme) {
    if (!variation.empty())
      if (auto v = get(fb, variation)) return v;
    for (auto k : kinds)
      if (auto v = get(fb, k)) return v;
  }
  return std::nullopt;
}

StyleBox Control::get_style(std::string_view name) const {
  if (auto* o = find_override(overrides_.styles, name)) return *o;
  auto v = lookup<StyleBox>(*this, current_theme(), kind_variation_, theme_kinds(),
                            [&](const Theme& t, std::string_view k) { return t.style(k, name); });
  return v ? *v : StyleBox{};
}
Color Control::get_color(std::string_view name, Color fallback) const {
  if (auto* o = find_override(overrides_.colors, name)) return *o;
  auto v = lookup<Color>(*this, current_theme(), kind_variation_, theme_kinds(),
                         [&](const Theme& t, std::string_view k) { return t.color(k, name); });
  return v ? *v : fallback;
}
float Control::get_constant(std::string_view name, float fallback) const {
  if (auto* o = find_override(overrides_.constants, name)) return *o;
  auto v = lookup<float>(*this, current_theme(), kind_variation_, theme_kinds(),
                         [&](const Theme& t, std::string_view k) { return t.constant(k, name); });
  return v ? *v : fallback;
}
float Control::get_font_size(std::string_view name) const {
  if (auto* o = find_override(overrides_.font_sizes, name)) return *o;
  auto v = lookup<float>(*this, current_theme(), kind_variation_, theme_kinds(),
                         [&](const Theme& t, std::string_view k) { return t.font_size(k, name); });
  return v ? *v : current_theme().default_font_size();
}
TextureRef Control::get_icon(std::string_view name) const {
  if (auto* o = find_override(overrides_.icons, name)) return *o;
  auto v = lookup<TextureRef>(*this, current_theme(), kind_variation_, theme_kinds(),
                              [&](const Theme& t, std::string_view k) { return t.icon(k, name); });
  return v ? *v : TextureRef{};
}
void Control::add_icon_override(std::string_view name, TextureRef icon) {
  set_override(overrides_.icons, name, std::move(icon));
  theme_dirty();
}
const Font& Control::get_font() const {
  const Font* f = current_theme().default_font();
  return f ? *f : Font::default_font();
}

// --- tree hooks ------------------------------------------------------------------

void Control::enter_tree() {
  connect_theme();
  theme_dirty();
  queue_layout();
  if (focus_layer && is_visible_in_tree())
    if (GuiState* g = GuiState::of(tree())) g->layer_opened(this);
}

void Control::exit_tree() {
  disconnect_theme();
  if (auto* p = dynamic_cast<Control*>(parent())) p->child_minimum_size_changed();
  if (GuiState* g = GuiState::of(tree())) {
    if (g->focus.get() == this) {
      g->focus.reset();
      focus_changed(false);
      focus_exited.emit();
    }
    if (g->hovered.get() == this) g->set_hovered(nullptr);
    if (g->captured.get() == this) g->captured.reset();
    if (g->tooltip_owner.get() == this) g->close_tooltip();
  }
}

void Control::update(float delta) {
  flush_layout();
  GuiState* g = GuiState::of(tree());
  if (g && g->hovered.get() == this && !tooltip_text.empty() && !g->tooltip) {
    g->hover_time += tree()->unscaled_delta();
    // Nothing under an open layer shows its tooltip.
    if (g->hover_time >= TOOLTIP_DELAY && in_top_layer()) {
      Node* layer = open_tooltip(*this, tooltip_text, g->pointer);
      g->tooltip = layer;
      g->tooltip_owner = this;
    }
  }
}

void Control::draw(Canvas& canvas) {
  flush_layout();
  ensure_theme();
  paint(canvas);
}

// --- focus --------------------------------------------------------------------

Control* Control::focus_owner() const {
  GuiState* g = GuiState::of(tree());
  return g ? g->focus.get() : nullptr;
}
bool Control::has_focus() const { return is_inside_tree() && focus_owner() == this; }

bool Control::can_take_focus() const {
  return focus_mode != FocusMode::None && is_inside_tree() && is_visible_in_tree();
}

void Control::grab_focus() {
  if (focus_mode == FocusMode::None || !is_inside_tree()) return;
  GuiState* g = GuiState::of(tree());
  Control* old = g->focus.get();
  if (old == this) return;
  g->focus = this;
  if (old) {
    old->focus_changed(false);
    old->focus_exited.emit();
  }
  focus_changed(true);
  focus_entered.emit();
  for (Node* p = parent(); p; p = p->parent())
    if (auto* c = dynamic_cast<Control*>(p)) c->descendant_focused(this);
}

void Control::release_focus() {
  GuiState* g = GuiState::of(tree());
  if (!g || g->focus.get() != this) return;
  g->focus.reset();
  focus_changed(false);
  focus_exited.emit();
}

bool Control::is_hovered() const {
  GuiState* g = GuiState::of(tree());
  return g && g->hovered.get() == this;
}

// The top-most visible layer under `n`, in draw order: a higher canvas
// layer wins, then the later one in tree order (a dialog is its host's last
// child). Hidden branches hold no open layer.
static void find_top_layer(Node* n, int canvas, Control*& best, int& best_canvas) {
  if (!n->visible) return;
  if (n->is_canvas_layer()) canvas = static_cast<CanvasLayer*>(n)->layer;
  auto* c = dynamic_cast<Control*>(n);
  if (c && c->focus_layer && !c->is_queued_for_deletion() && (!best || canvas >= best_canvas)) {
    best = c;
    best_canvas = canvas;
  }
  for (size_t i = 0; i < n->child_count(); ++i) find_top_layer(n->child(i), canvas, best, best_canvas);
}

Control* ui_top_layer(SceneTree& tree) {
  Control* best = nullptr;
  int best_canvas = 0;
  find_top_layer(tree.root(), 0, best, best_canvas);
  return best;
}

static bool inside(const Control* layer, const Control* c) { return layer == c || layer->is_ancestor_of(c); }

bool Control::in_top_layer() const {
  if (!tree()) return true;
  Control* top = ui_top_layer(*tree());
  return !top || inside(top, this);
}

// The subtree that focus moves within: the top-most layer when there is one
// (also for a control left under it, so a move brings focus up into it),
// else the outermost control above.
static Control* focus_scope(const Control* c) {
  if (c->tree())
    if (Control* top = ui_top_layer(*c->tree())) return top;
  const Control* top = c;
  for (Node* p = c->parent(); p; p = p->parent()) {
    auto* pc = dynamic_cast<Control*>(p);
    if (!pc) break;
    top = pc;
  }
  return const_cast<Control*>(top);
}

// An explicit neighbour counts only while it can take focus within the scope.
static bool usable_neighbor(const Control* from, Control* to) {
  if (!to || !to->can_take_focus() || to->is_queued_for_deletion()) return false;
  return inside(focus_scope(from), to);
}

static void collect_focusable(Node* n, std::vector<Control*>& out) {
  auto* c = dynamic_cast<Control*>(n);
  if (c && !c->visible) return;
  if (!c && !n->visible) return;
  if (c && c->focus_mode == FocusMode::All) out.push_back(c);
  for (size_t i = 0; i < n->child_count(); ++i)
    if (!n->child(i)->is_canvas_layer()) collect_focusable(n->child(i), out);
}

namespace {

// Where a control shows for the spatial search from `from`: its focus
// rectangle pressed into every clipping area it sits in that `from` is not
// in, so one scrolled out of view counts as lying at the edge it would scroll
// in from, not beyond the area (below the Back button under a list, say).
// Within `from`'s own area the real places count: the area follows the focus.
Rect2 shown_focus_rect(const Control* c, const Control* from) {
  Rect2 r = c->screen_focus_rect();
  for (const Node* p = c->parent(); p; p = p->parent()) {
    auto* pc = dynamic_cast<const Control*>(p);
    Rect2 local;
    if (!pc || pc->is_ancestor_of(from) || !pc->clips_children(local)) continue;
    Transform2D t = pc->screen_transform();
    Vec2 p0 = t.xform(local.position), p1 = t.xform(local.end());
    Rect2 area{{std::min(p0.x, p1.x), std::min(p0.y, p1.y)}, {std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)}};
    Vec2 a = area.clamp_point(r.position), b = area.clamp_point(r.end());
    r = {a, b - a};
  }
  return r;
}

}  // namespace

Control* Control::find_focus_neighbor(Side side) const {
  Control* explicit_n = neighbors_[int(side)].get();
  if (explicit_n == this) return const_cast<Control*>(this);
  if (usable_neighbor(this, explicit_n)) return explicit_n;
  // Spatial fallback: the nearest control lying beyond us in that direction,
  // favouring ones in line with us over ones off to the side.
  std::vector<Control*> all;
  collect_focusable(focus_scope(this), all);
  Rect2 me = screen_focus_rect();
  Vec2 dir = side == Side::Left    ? Vec2{-1, 0}
             : side == Side::Right ? Vec2{1, 0}
             : side == Side::Top   ? Vec2{0, -1}
                                   : Vec2{0, 1};
  Vec2 perp{dir.y, dir.x};
  // Within the scroll area (any clipping ancestor) we are in first, so a move
  // goes on down a scrolled list before it leaves for the buttons below it.
  const Control* area = nullptr;
  for (Node* p = parent(); p && !area; p = p->parent()) {
    Rect2 r;
    if (auto* pc = dynamic_cast<Control*>(p); pc && pc->clips_children(r)) area = pc;
  }
  Control* best = nullptr;
  float best_score = 0;
  for (int pass = area ? 0 : 1; pass < 2 && !best; ++pass)
    for (Control* c : all) {
      if (c == this || (pass == 0 && !area->is_ancestor_of(c))) continue;
      Rect2 r = shown_focus_rect(c, this);
      // How far out of view it is: of two in line, the one in view wins.
      float hidden = (c->screen_focus_rect().center() - r.center()).length();
      float along = (r.center() - me.center()).dot(dir);
      // Its near edge must be past our centre: things beside us are not "below".
      float near_edge = dir.x + dir.y > 0 ? (dir.x != 0 ? r.position.x : r.position.y) * 1.0f
                                          : -(dir.x != 0 ? r.end().x : r.end().y);
      float my_center = dir.x + dir.y > 0 ? (dir.x != 0 ? me.center().x : me.center().y)
                                          : -(dir.x != 0 ? me.center().x : me.center().y);
      if (along <= 0.5f || near_edge < my_center - 0.5f) continue;
      // Distance between the two extents across the direction (0 when they overlap).
      float a0 = perp.x != 0 ? me.position.x : me.position.y, a1 = perp.x != 0 ? me.end().x : me.end().y;
      float b0 = perp.x != 0 ? r.position.x : r.position.y, b1 = perp.x != 0 ? r.end().x : r.end().y;
      float gap = std::max(0.0f, std::max(b0 - a1, a0 - b1));
      float cross = std::fabs((r.center() - me.center()).dot(perp));
      float score = along + gap * 4.0f + cross * 0.25f + hidden;
      if (!best || score < best_score) {
        best = c;
        best_score = score;
      }
    }
  return best;
}

Control* Control::find_next_focus(bool forward) const {
  Control* explicit_n = (forward ? focus_next_ : focus_prev_).get();
  if (explicit_n == this) return const_cast<Control*>(this);
  if (usable_neighbor(this, explicit_n)) return explicit_n;
  std::vector<Control*> all;
  collect_focusable(focus_scope(this), all);
  if (all.empty()) return nullptr;
  auto it = std::find(all.begin(), all.end(), this);
  if (it == all.end()) return all.front();
  size_t i = size_t(it - all.begin());
  size_t n = all.size();
  return all[forward ? (i + 1) % n : (i + n - 1) % n];
}

bool Control::is_action(const InputEvent& e, UiAction action) const {
  GuiState* g = GuiState::of(tree());
  if (!g) return false;
  return g->actions.is_action && g->actions.is_action(e, action);
}

bool Control::handle_navigation(const InputEvent& e) {
  static constexpr std::pair<UiAction, Side> moves[] = {
      {UiAction::Up, Side::Top}, {UiAction::Down, Side::Bottom}, {UiAction::Left, Side::Left},
      {UiAction::Right, Side::Right}};
  for (auto [action, side] : moves) {
    if (!is_action(e, action)) continue;
    if (Control* to = find_focus_neighbor(side); to && to != this) to->grab_focus();
    e.set_handled();
    return true;
  }
  bool next = is_action(e, UiAction::FocusNext);
  if (next || is_action(e, UiAction::FocusPrev)) {
    if (Control* to = find_next_focus(next); to && to != this) to->grab_focus();
    e.set_handled();
    return true;
  }
  return false;
}

// --- pointer capture ------------------------------------------------------------

void Control::capture_pointer() {
  if (GuiState* g = GuiState::of(tree())) g->captured = this;
}
void Control::release_pointer() {
  GuiState* g = GuiState::of(tree());
  if (g && g->captured.get() == this) g->captured.reset();
}
bool Control::has_pointer_capture() const {
  GuiState* g = GuiState::of(tree());
  return g && g->captured.get() == this;
}

// --- input ----------------------------------------------------------------------

static bool inside_clips(const Control* c, Vec2 window_point) {
  for (Node* p = c->parent(); p; p = p->parent()) {
    auto* pc = dynamic_cast<Control*>(p);
    if (!pc) break;
    Rect2 r;
    if (pc->clips_children(r) && !r.has_point(pc->screen_transform().affine_inverse().xform(window_point)))
      return false;
  }
  return true;
}

void Control::input(const InputEvent& event) {
  if (!is_visible_in_tree()) return;
  GuiState* g = GuiState::of(tree());
  if (!event.is_pointer()) {
    if (g->focus.get() == this) gui_input(event, {});
    return;
  }
  if (event.type != InputType::MouseWheel) g->pointer = event.position;
  Control* cap = g->captured.get();
  if (cap) {
    if (cap != this) return;  // the captured control gets it when the walk reaches it
    Vec2 local = to_local(event.position);
    if (event.type == InputType::MouseMotion) g->set_hovered(has_point(local) ? this : nullptr);
    gui_input(event, local);
    // A control that let go of the pointer (a press that turned into a
    // drag) hands the rest of the event to what lies below.
    if (g->captured.get() == this || event.type != InputType::Drag) event.set_handled();
    return;
  }
  if (mouse_filter == MouseFilter::Ignore) return;
  Vec2 local = to_local(event.position);
  bool inside = has_point(local) && inside_clips(this, event.position);
  bool motion = event.type == InputType::MouseMotion;
  if (!inside) {
    if (motion && g->hovered.get() == this) g->set_hovered(nullptr);
    return;
  }
  if (motion) {
    // The topmost Stop control under the pointer is the hovered one, so a
    // card's inner boxes (which let the pointer pass) do not take the hover
    // from the card; with no Stop control the topmost Pass one has it.
    bool same_event = g->hover_event == &event && g->hover_event_pos == event.position;
    bool stop = mouse_filter == MouseFilter::Stop;
    if (!same_event || (stop && !g->hover_by_stop)) {
      g->hover_event = &event;
      g->hover_event_pos = event.position;
      g->hover_by_stop = stop;
      g->set_hovered(this);
    }
  }
  bool press = (event.type == InputType::MouseButton && event.pressed && event.mouse_button == MouseButton::Left) ||
               (event.type == InputType::Touch && event.pressed);
  if (press && focus_mode != FocusMode::None) grab_focus();
  gui_input(event, local);
  // The wheel goes on to the scroll areas below unless a control used it.
  if (mouse_filter == MouseFilter::Stop && event.type != InputType::MouseWheel) event.set_handled();
}

void Control::unhandled_input(const InputEvent& event) {
  if (event.is_pointer() || event.handled || !has_focus() || !is_visible_in_tree()) return;
  handle_navigation(event);
}

}  // namespace umbra
