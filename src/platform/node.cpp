/*
 * Runs a tree of owned nodes through frames, drawing and input. A frame updates nodes parent
 * first, then advances tweens, runs deferred calls and destroys the nodes queued for removal, in
 * that order. Drawing and input share one collection pass, which flattens the tree into a sorted
 * list; drawing reads it forwards and input backwards. Nodes and tree keep each other's records in
 * step: set_tree carries a whole subtree in or out, along with its group entries. Life tokens tell
 * whether a stored node pointer may still be used.
 */
#include "platform/node.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/tween.h"

namespace umbra {

// ---------------------------------------------------------------- Node

Node::Node() = default;

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children go first so they leave their groups while the tree still exists.
  children_.clear();
  // Still set when a node dies inside its tree, as the root does with the SceneTree; remove_child
  // clears it beforehand. exit_tree and tree_exiting do not run on this path.
  if (tree_) {
    for (auto& g : groups_) tree_->leave_group(this, g);
  }
}

void Node::attach_child(std::unique_ptr<Node> child) {
  assert(child && !child->parent_ && "add_child: null or already parented node");
  Node* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  // Comes last so that enter_tree and ready find the parent set and the node among its siblings.
  if (tree_) raw->set_tree(tree_);
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  assert((!tree_ || !tree_->walking()) && "remove_child during a tree walk: use queue_free");
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  // The node leaves while parent_ is still set, so exit_tree can reach its parent, though it is
  // already off the parent's child list.
  if (owned->tree_) owned->set_tree(nullptr);
  owned->parent_ = nullptr;
  return owned;
}

void Node::move_child(Node* child, size_t to) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  // `to` counts positions after the child is taken out: moving A in A, B, C to 2 gives B, C, A.
  // Larger values mean the end.
  to = std::min(to, children_.size());
  children_.insert(children_.begin() + long(to), std::move(owned));
}

Node* Node::find_child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

size_t Node::index_in_parent() const {
  // Without a parent the answer is also 0, so 0 alone does not prove a first child.
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

bool Node::is_ancestor_of(const Node* other) const {
  // Starts at the parent, so a node is not its own ancestor; null gives false.
  for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

void Node::queue_free() {
  if (queued_free_) return;
  queued_free_ = true;
  // Inside a tree, removal waits for the frame's end. Outside one, the parent destroys the node at
  // once, so callers must not touch it afterwards. With neither, just the mark is set, and
  // set_tree queues the node when it enters a tree.
  if (tree_) {
    tree_->queue_node_free(this);
  } else if (parent_) {
    parent_->remove_child(this);  // destroys it
  }
}

// Leaving runs from parent to children, with tree_ cleared last so that handlers can still use the
// tree. On entering, groups are joined before enter_tree, and children enter before this node's
// ready.
void Node::set_tree(SceneTree* tree) {
  if (tree_ == tree) return;
  if (tree_) {
    tree_exiting.emit();
    exit_tree();
    for (auto& c : children_) c->set_tree(nullptr);
    for (auto& g : groups_) tree_->leave_group(this, g);
    tree_ = nullptr;
  }
  if (tree) {
    tree_ = tree;
    for (auto& g : groups_) tree_->join_group(this, g);
    if (queued_free_) tree_->queue_node_free(this);
    enter_tree();
    // Indexed with the size read anew, because enter_tree may add children here. Those have
    // entered through attach_child already, and the check at the top of set_tree turns the second
    // visit into nothing.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->set_tree(tree);
    if (!ready_done_) {
      ready_done_ = true;
      ready();
    }
  }
}

void Node::add_to_group(std::string_view group) {
  if (is_in_group(group)) return;
  groups_.emplace_back(group);
  if (tree_) tree_->join_group(this, groups_.back());
}

void Node::remove_from_group(std::string_view group) {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  if (it == groups_.end()) return;
  if (tree_) tree_->leave_group(this, *it);
  groups_.erase(it);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

// The nearest mode other than Inherit decides, beginning with the node's own, so an Always node
// runs even under a Disabled parent.
bool Node::can_process() const {
  for (const Node* n = this; n; n = n->parent_) {
    switch (n->process_mode_) {
      case ProcessMode::Always: return true;
      case ProcessMode::Disabled: return false;
      case ProcessMode::Pausable: return !(tree_ && tree_->paused());
      case ProcessMode::Inherit: break;
    }
  }
  return !(tree_ && tree_->paused());
}

Transform2D Node::global_transform() const {
  Transform2D t = local_transform();
  if (top_level) return t;
  // Stops below a CanvasLayer, so the result is in that layer's space and leaves out its
  // layer_transform.
  for (const Node* n = parent_; n && !n->is_canvas_layer(); n = n->parent_) {
    t = n->local_transform() * t;
    // This ancestor's own transform is already in, and it ignores everything above it.
    if (n->top_level) break;
  }
  return t;
}

void Node::set_global_position(Vec2 p) {
  if (!parent_ || top_level || parent_->is_canvas_layer()) {
    position = p;
    return;
  }
  // Undoes the parent's transform: under a parent at (100, 0) with scale 2, global (120, 0) is
  // stored as (10, 0).
  position = parent_->global_transform().affine_inverse().xform(p);
}

bool Node::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible) return false;
  return true;
}

int Node::canvas_layer() const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n->is_canvas_layer()) return static_cast<const CanvasLayer*>(n)->layer;
  return 0;
}

CanvasLayer::CanvasLayer(int layer_, std::string name) : Node(std::move(name)), layer(layer_) {}

// ---------------------------------------------------------------- SceneTree

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")), tweens_(std::make_unique<Tweens>()) {
  root_->set_tree(this);
}

SceneTree::~SceneTree() {
  // Nodes leave their groups while the tree exists; deferred calls are dropped.
  deferred_.clear();
  // Tween callbacks may hold things that point into the tree.
  tweens_.reset();
  root_.reset();
}

void SceneTree::process(float real_delta) {
  unscaled_delta_ = real_delta;
  delta_ = real_delta * time_scale;
  // Counts real seconds, so time_scale and the pause do not affect it.
  elapsed_ += real_delta;
  ++frame_;
  ++walking_;
  update_node(root_.get(), delta_, ProcessMode::Pausable);
  // Must drop before flush_free, whose remove_child asserts that no walk is running.
  --walking_;
  tweens_->process(delta_, unscaled_delta_);
  // Runs before removal, so nodes queued this frame are still alive for these calls, and nodes the
  // calls free go in the same frame.
  flush_deferred();
  flush_free();
}

void SceneTree::update_node(Node* node, float delta, ProcessMode inherited) {
  ProcessMode mode = node->process_mode_ == ProcessMode::Inherit ? inherited : node->process_mode_;
  // The pause is read per node: an update may turn it on or off mid-walk.
  bool can = mode == ProcessMode::Always || (mode == ProcessMode::Pausable && !paused_);
  if (can) node->update(delta);
  // Children added during this walk wait for the next frame.
  size_t n = node->children_.size();
  // Children are visited even when this node is stopped, since they may have a mode of their own.
  // The second bound guards against a list that became shorter.
  for (size_t i = 0; i < n && i < node->children_.size(); ++i) update_node(node->children_[i].get(), delta, mode);
}

void SceneTree::collect(Node* node, const Transform2D& parent_xform, Color parent_modulate, int parent_z,
                        Rect2 clip, int layer, uint32_t seq, bool for_draw) {
  // Hidden subtrees are skipped for drawing alone; collecting for input keeps them, so hidden
  // nodes still receive events.
  if (for_draw && !node->visible) return;
  Transform2D xform = node->top_level ? node->local_transform() : parent_xform * node->local_transform();
  Color mod = parent_modulate * node->modulate;
  int z = node->z_relative ? parent_z + node->z_index : node->z_index;
  // Added before its children, so at equal z a parent draws beneath them. self_modulate goes into
  // this item but not into what children inherit.
  items_.push_back(DrawItem{node, xform, mod * node->self_modulate, clip, layer, seq, z, order_counter_++});
  Rect2 local_clip;
  if (for_draw && node->clips_children(local_clip)) {
    Vec2 a = xform.xform(local_clip.position), b = xform.xform(local_clip.end());
    // Mirroring can swap the corners; the minimum and absolute difference keep the size positive.
    Rect2 r{Vec2{std::min(a.x, b.x), std::min(a.y, b.y)}, Vec2{std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
    clip = (clip.size.x > 0 || clip.size.y > 0) ? r.intersection(clip) : r;
    // Zero size means unclipped, so an empty overlap becomes a tiny sliver; otherwise children
    // wholly outside the clip would draw in full.
    if (clip.size.x <= 0 && clip.size.y <= 0) clip = Rect2{r.position, Vec2{0.0001f, 0.0001f}};
  }
  for (auto& c : node->children_) {
    if (c->is_canvas_layer()) {
      // Set aside, as a layer starts from its own transform and tint. Numbers start at 1 because
      // the world uses 0.
      layer_roots_.push_back(LayerRoot{static_cast<CanvasLayer*>(c.get()), uint32_t(layer_roots_.size() + 1)});
      continue;
    }
    collect(c.get(), xform, mod, z, clip, layer, seq, for_draw);
  }
}

void SceneTree::collect_all(bool for_draw) {
  items_.clear();
  layer_roots_.clear();
  order_counter_ = 0;
  Transform2D stretch{Vec2{stretch_, 0}, Vec2{0, stretch_}, Vec2{}};
  Transform2D world = stretch * world_view_transform();
  // The root itself belongs to the world.
  collect(root_.get(), world, Color::white(), 0, Rect2{}, 0, 0, for_draw);
  // Layers found while collecting may hold further layers; the list grows.
  for (size_t i = 0; i < layer_roots_.size(); ++i) {
    // Copies the pointer, because the push_back below may reallocate the list.
    CanvasLayer* l = layer_roots_[i].layer;
    if (for_draw && !l->visible) continue;
    Transform2D base = l->follow_camera ? world * l->layer_transform : stretch * l->layer_transform;
    // The layer's own position, rotation and z_index play no part; layer_transform places its
    // content.
    items_.push_back(DrawItem{l, base, l->modulate, Rect2{}, l->layer, layer_roots_[i].seq, 0, order_counter_++});
    for (auto& c : l->children_) {
      if (c->is_canvas_layer()) {
        layer_roots_.push_back(LayerRoot{static_cast<CanvasLayer*>(c.get()), uint32_t(layer_roots_.size() + 1)});
        continue;
      }
      collect(c.get(), base, l->modulate, 0, Rect2{}, l->layer, layer_roots_[i].seq, for_draw);
    }
  }
  // layer_seq comes before z so that two layers with the same number do not interleave. The unique
  // order settles ties, which std::sort would not keep in place.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.layer_seq != b.layer_seq) return a.layer_seq < b.layer_seq;
    if (a.z != b.z) return a.z < b.z;
    return a.order < b.order;
  });
}

void SceneTree::draw(Canvas& canvas) {
  collect_all(true);
  canvas.set_view(Rect2{{0, 0}, view_size_ * stretch_});
  ++walking_;
  for (const DrawItem& item : items_) {
    if (item.modulate.a <= 0.0f) continue;
    bool clipped = item.clip.size.x > 0 || item.clip.size.y > 0;
    // The clip is in target space and the transform already holds the whole parent chain, so
    // neither builds on the previous item.
    if (clipped) canvas.push_target_clip(item.clip);
    canvas.push_absolute_transform(item.transform);
    canvas.push_modulate(item.modulate);
    item.node->draw(canvas);
    canvas.pop_modulate();
    canvas.pop_transform();
    if (clipped) canvas.pop_clip();
  }
  --walking_;
}

void SceneTree::dispatch_input(const InputEvent& event) {
  assert(!dispatching_ && "dispatch_input from inside an input handler: queue the event instead");
  dispatching_ = true;
  collect_all(false);
  // Copy the order: handlers may add or free nodes (freeing is deferred, so
  // pointers stay valid until the frame's end, and the life token tells).
  input_targets_.clear();
  // Last drawn is first asked, so the topmost node gets the event first.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) input_targets_.push_back({it->node, it->node->life_token()});
  auto reachable = [](const InputTarget& t) {
    // The life token must be tested first: after it expires, the node pointer may not be followed.
    return !t.life.expired() && t.node->is_inside_tree() && t.node->can_process();
  };
  for (size_t i = 0; i < input_targets_.size() && !event.handled; ++i)
    if (reachable(input_targets_[i])) input_targets_[i].node->input(event);
  for (size_t i = 0; i < input_targets_.size() && !event.handled; ++i)
    if (reachable(input_targets_[i])) input_targets_[i].node->unhandled_input(event);
  // Keeps the capacity, lets go of the life tokens.
  input_targets_.clear();
  dispatching_ = false;
}

// Returns the live list, so nodes joining or leaving during a loop over it change it underfoot.
const std::vector<Node*>& SceneTree::group(std::string_view name) const {
  static const std::vector<Node*> empty;
  auto it = groups_.find(std::string(name));
  return it == groups_.end() ? empty : it->second;
}

void SceneTree::join_group(Node* node, const std::string& group) { groups_[group].push_back(node); }

void SceneTree::leave_group(Node* node, const std::string& group) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  auto& v = it->second;
  auto pos = std::find(v.begin(), v.end(), node);
  if (pos != v.end()) v.erase(pos);
}

// An empty weak_ptr reads as expired, so the flag is what keeps calls without an owner from being
// skipped.
void SceneTree::call_deferred(std::function<void()> fn) { deferred_.push_back(Deferred{false, {}, std::move(fn)}); }

void SceneTree::call_deferred(const Trackable& owner, std::function<void()> fn) {
  deferred_.push_back(Deferred{true, owner.life_token(), std::move(fn)});
}

void SceneTree::flush_deferred() {
  // Calls queued by deferred calls run in the same flush, after the others.
  while (!deferred_.empty()) {
    // Swapping lets running calls queue more without disturbing this loop, and both vectors keep
    // their capacity. A call that queues itself again every time would keep the flush from ending.
    deferred_running_.swap(deferred_);
    for (auto& d : deferred_running_)
      if (!d.tracked || !d.owner.expired()) d.fn();
    deferred_running_.clear();
  }
}

void SceneTree::queue_node_free(Node* node) { free_queue_.push_back(FreeEntry{node, node->life_token()}); }

void SceneTree::flush_free() {
  // A node freed together with an ancestor is destroyed with that ancestor;
  // its entry then finds the life token expired.
  while (!free_queue_.empty()) {
    free_running_.swap(free_queue_);
    for (auto& e : free_running_) {
      if (e.life.expired()) continue;
      // Dropping the returned pointer destroys the node. One without a parent, such as the root,
      // is left alone.
      if (e.node->parent_) e.node->parent_->remove_child(e.node);
    }
    free_running_.clear();
  }
}

void SceneTree::set_current_camera(Camera2D* camera) { camera_ = NodeRef<Camera2D>(camera); }

Transform2D SceneTree::world_view_transform() const {
  // Null once the camera node is destroyed; the view then falls back to identity.
  Camera2D* cam = camera_.get();
  return cam ? cam->view_transform(view_size_) : Transform2D{};
}

}  // namespace umbra
