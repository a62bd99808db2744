// The object tree. A Node owns its children, has a 2D transform, updates and
// draws; a SceneTree owns the root, runs the frame and holds the game-wide
// pause, the time scale, named groups, deferred calls and deferred removal.
//
// Lifetimes: children are owned by their parent. queue_free() marks a node;
// it still finishes the current frame and is destroyed at the frame's end, so
// code never changes the tree under a walk. Hold nodes that may go across
// frames through NodeRef, which answers null once the node is destroyed.
// Main thread only.
#pragma once

#include <cassert>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"
#include "platform/input_event.h"
#include "platform/math.h"
#include "platform/signal.h"

namespace umbra {

class SceneTree;
class Camera2D;
class Tweens;

enum class ProcessMode : uint8_t {
  Inherit,   // as the parent (the root counts as Pausable)
  Pausable,  // stops while the game-wide pause is on
  Always,    // keeps running during the pause (pause menus, services)
  Disabled,  // never updates
};

class Node : public Trackable {
 public:
  Node();
  explicit Node(std::string name);
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- hierarchy ---------------------------------------------------------
  // Takes ownership; returns the child as the type it was handed in as.
  template <std::derived_from<Node> T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    attach_child(std::move(child));
    return raw;
  }
  template <class T, class... A>
  T* add(A&&... args) {
    return add_child(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Detaches a child and hands it back (not while the tree walks).
  std::unique_ptr<Node> remove_child(Node* child);
  // Moves a child to index `to` among its siblings (drawn in that order).
  void move_child(Node* child, size_t to);
  Node* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  Node* find_child(std::string_view name) const;
  size_t index_in_parent() const;
  bool is_ancestor_of(const Node* other) const;

  // Marks for removal at the frame's end (or at once outside a tree).
  void queue_free();
  bool is_queued_for_deletion() const { return queued_free_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }

  // --- groups ------------------------------------------------------------
  void add_to_group(std::string_view group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;

  // --- processing --------------------------------------------------------
  void set_process_mode(ProcessMode mode) { process_mode_ = mode; }
  ProcessMode process_mode() const { return process_mode_; }
  // Whether update and input reach this node now (pause and mode). Walks to
  // the root; the frame's update walk works the answer out top-down instead.
  bool can_process() const;

  // --- transform and look ------------------------------------------------
  Vec2 position;
  float rotation = 0.0f;
  Vec2 scale{1, 1};
  Color modulate = Color::white();  // tint and opacity of this node and its children
  Color self_modulate = Color::white();  // this node only
  int z_index = 0;  // draw order among nodes of the same layer; ties keep tree order
  bool z_relative = true;  // z_index adds to the parent's
  bool visible = true;
  // Draws with the layer's transform only, ignoring parents' transforms.
  bool top_level = false;

  Transform2D local_transform() const { return Transform2D::make(position, rotation, scale); }
  Transform2D global_transform() const;
  Vec2 global_position() const { return global_transform().origin; }
  void set_global_position(Vec2 p);
  bool is_visible_in_tree() const;
  // Layer number of the nearest CanvasLayer above (0 for the world).
  int canvas_layer() const;

  // --- events ------------------------------------------------------------
  Signal<> tree_exiting;

  // --- overridables ------------------------------------------------------
  virtual void enter_tree() {}
  virtual void exit_tree() {}
  // Called once, the first time the node enters a tree, after its children entered.
  virtual void ready() {}
  virtual void update(float delta) {}
  virtual void draw(Canvas& canvas) {}
  // Input reaches nodes topmost first; mark the event handled to stop it.
  virtual void input(const InputEvent& event) {}
  virtual void unhandled_input(const InputEvent& event) {}
  // True for CanvasLayer nodes.
  virtual bool is_canvas_layer() const { return false; }
  // Children (not the node itself) draw clipped to this local rectangle when true.
  virtual bool clips_children(Rect2& local_rect) const { return false; }

 private:
  friend class SceneTree;
  void attach_child(std::unique_ptr<Node> child);
  void set_tree(SceneTree* tree);

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::string> groups_;
  SceneTree* tree_ = nullptr;
  ProcessMode process_mode_ = ProcessMode::Inherit;
  bool queued_free_ = false;
  bool ready_done_ = false;
};

// A drawing layer above (or below) the world with its own transform; the
// camera does not move it unless follow_camera is set. Higher layers draw later.
class CanvasLayer : public Node {
 public:
  explicit CanvasLayer(int layer = 1, std::string name = "CanvasLayer");
  bool is_canvas_layer() const override { return true; }

  int layer = 1;
  bool follow_camera = false;
  Transform2D layer_transform;  // screen transform of the layer's content
};

// A checked reference to a node: answers nullptr once the node is destroyed.
template <class T>
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(T* node) : ptr_(node), life_(node ? node->life_token() : std::weak_ptr<void>()) {}
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Valid and not queued for removal.
  bool alive() const {
    T* p = get();
    return p && !p->is_queued_for_deletion();
  }
  void reset() { *this = NodeRef(); }
  bool operator==(const NodeRef& o) const { return get() == o.get(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

// Owns the root and runs frames. Built fresh by tests; the app holds one.
class SceneTree {
 public:
  SceneTree();
  ~SceneTree();

  Node* root() const { return root_.get(); }

  // One frame of logic: update (delta scaled by time_scale), then tweens,
  // then deferred calls, then deferred removal. `real_delta` is unscaled seconds.
  void process(float real_delta);
  // Draws every visible node, the world under the camera, then each
  // CanvasLayer by layer number, all scaled by the stretch factor.
  void draw(Canvas& canvas);
  void draw(Canvas& canvas, Vec2 view_size) {
    view_size_ = view_size;
    draw(canvas);
  }
  // Delivers an event topmost first: input() then unhandled_input().
  void dispatch_input(const InputEvent& event);

  // --- pause and time ------------------------------------------------------
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  float time_scale = 1.0f;
  // Deltas of the frame being processed.
  float delta() const { return delta_; }
  float unscaled_delta() const { return unscaled_delta_; }
  // Seconds of real time since the tree was made.
  double time_since_start() const { return elapsed_; }
  uint64_t frame() const { return frame_; }

  // --- groups --------------------------------------------------------------
  // Members in the order they joined; empty for an unknown group.
  const std::vector<Node*>& group(std::string_view name) const;
  size_t group_size(std::string_view name) const { return group(name).size(); }

  // --- deferred work --------------------------------------------------------
  // Runs at the end of the frame, after updates.
  void call_deferred(std::function<void()> fn);
  // As above, skipped when `owner` is destroyed before then.
  void call_deferred(const Trackable& owner, std::function<void()> fn);

  // --- property animations -------------------------------------------------
  Tweens& tweens() { return *tweens_; }

  // --- camera --------------------------------------------------------------
  Camera2D* current_camera() const { return camera_.get(); }
  void set_current_camera(Camera2D* camera);
  // World-to-window transform of the current camera (identity without one).
  Transform2D world_view_transform() const;
  // The space screens lay out in, in view units (the layout base size
  // widened to the window's shape), and the pixels per view unit.
  Vec2 view_size() const { return view_size_; }
  void set_view_size(Vec2 size) { view_size_ = size; }
  float stretch() const { return stretch_; }
  void set_stretch(float pixels_per_unit) { stretch_ = pixels_per_unit > 0 ? pixels_per_unit : 1.0f; }
  Vec2 screen_to_world(Vec2 screen) const { return world_view_transform().affine_inverse().xform(screen); }

  bool walking() const { return walking_ > 0; }

  // Opaque state of the UI toolkit for this tree (focus, hover, pointer
  // capture); made by the toolkit on first use and destroyed with the tree.
  std::shared_ptr<void>& ui_state() { return ui_state_; }

 private:
  friend class Node;
  void join_group(Node* node, const std::string& group);
  void leave_group(Node* node, const std::string& group);
  void queue_node_free(Node* node);
  void flush_deferred();
  void flush_free();
  // `inherited` is the mode of the nearest ancestor that does not inherit
  // (Pausable above the root), so no node walks up to find its own.
  void update_node(Node* node, float delta, ProcessMode inherited);

  struct DrawItem {
    Node* node;
    Transform2D transform;
    Color modulate;
    Rect2 clip;  // target space; zero size means unclipped
    int layer;
    uint32_t layer_seq;
    int z;
    uint32_t order;
  };
  struct LayerRoot {
    CanvasLayer* layer;
    uint32_t seq;
  };
  void collect(Node* node, const Transform2D& parent_xform, Color parent_modulate, int parent_z,
               Rect2 clip, int layer, uint32_t seq, bool for_draw);
  void collect_all(bool for_draw);

  std::shared_ptr<void> ui_state_;  // outlives root_: controls may reach it while leaving
  std::unique_ptr<Node> root_;
  std::unique_ptr<Tweens> tweens_;
  bool paused_ = false;
  float delta_ = 0.0f;
  float unscaled_delta_ = 0.0f;
  double elapsed_ = 0.0;
  uint64_t frame_ = 0;
  int walking_ = 0;
  std::unordered_map<std::string, std::vector<Node*>> groups_;
  struct Deferred {
    bool tracked;
    std::weak_ptr<void> owner;
    std::function<void()> fn;
  };
  std::vector<Deferred> deferred_;
  std::vector<Deferred> deferred_running_;
  struct FreeEntry {
    Node* node;
    std::weak_ptr<void> life;
  };
  std::vector<FreeEntry> free_queue_;
  std::vector<FreeEntry> free_running_;
  NodeRef<Camera2D> camera_;
  Vec2 view_size_{1280, 720};
  float stretch_ = 1.0f;
  // Reused every frame so a steady frame does not allocate.
  std::vector<DrawItem> items_;
  std::vector<LayerRoot> layer_roots_;
  uint32_t order_counter_ = 0;
  // The order one event visits nodes in; reused so delivering an event does not allocate.
  struct InputTarget {
    Node* node;
    std::weak_ptr<void> life;
  };
  std::vector<InputTarget> input_targets_;
  bool dispatching_ = false;
};

}  // namespace umbra
