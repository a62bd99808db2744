/*
 * Builds small scene trees and checks which nodes are updated, drawn or given input, and in what
 * order. Probe nodes write a prefixed entry into a journal shared by the test, and only() picks
 * out one kind of entry, so updates and draws can be compared separately. A call to tree.process()
 * runs one frame: updates first, then deferred calls, with nodes queued for freeing gone once it
 * returns. Signals are tested without a tree, and the camera through its clamped centre and the
 * view transform.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/node.h"

using namespace umbra;

namespace {

// Logs its updates and draws into a shared journal.
class Probe : public Node {
 public:
  Probe(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), journal_(journal) {}
  void update(float delta) override {
    journal_->push_back("u:" + name());
    last_delta = delta;
    // The hook runs after the entry is written, so a node that pauses the tree or queues a node
    // for freeing still shows up in the journal itself.
    if (on_update) on_update();
  }
  void draw(Canvas&) override { journal_->push_back("d:" + name()); }
  void unhandled_input(const InputEvent& e) override {
    journal_->push_back("i:" + name());
    // Marking the event as handled ends the dispatch, so nodes further down the order get no
    // entry.
    if (consume) e.set_handled();
  }
  std::function<void()> on_update;
  float last_delta = 0;
  bool consume = false;

 private:
  // Borrowed from the test and written on every update, draw and input call, so the vector has to
  // exist for as long as such calls can come.
  std::vector<std::string>* journal_;
};

// Keeps the entries whose first letter is kind, in their journal order. Each entry starts with its
// prefix, so s[0] exists.
std::vector<std::string> only(const std::vector<std::string>& j, char kind) {
  std::vector<std::string> out;
  for (auto& s : j)
    if (s[0] == kind) out.push_back(s);
  return out;
}

}  // namespace

TEST(SceneTree, UpdatesParentsBeforeChildrenAndDrawsByLayerThenZ) {
  SceneTree tree;
  std::vector<std::string> j;
  auto* world = tree.root()->add<Probe>("world", &j);
  auto* hud = tree.root()->add<CanvasLayer>(5);
  auto* back = tree.root()->add<CanvasLayer>(-1);
  hud->add<Probe>("hud", &j);
  back->add<Probe>("back", &j);
  auto* a = world->add<Probe>("a", &j);
  auto* b = world->add<Probe>("b", &j);
  a->z_index = 2;  // drawn after b though added first
  (void)b;
  tree.process(0.016f);
  // Updates follow the order of adding, depth first, and ignore layers: "back" sits on layer -1
  // but is updated last.
  EXPECT_EQ(only(j, 'u'), (std::vector<std::string>{"u:world", "u:a", "u:b", "u:hud", "u:back"}));
  NullCanvas canvas;
  tree.draw(canvas, {1280, 720});
  // Layer -1 comes first, then the nodes outside any CanvasLayer, then layer 5. Within the world
  // the parent is drawn before its children, and b comes before a because a has the higher
  // z_index.
  EXPECT_EQ(only(j, 'd'), (std::vector<std::string>{"d:back", "d:world", "d:b", "d:a", "d:hud"}));
}

TEST(SceneTree, QueuedNodeFinishesFrameThenIsGoneAndRefsGoNull) {
  SceneTree tree;
  std::vector<std::string> j;
  auto* killer = tree.root()->add<Probe>("killer", &j);
  auto* victim = tree.root()->add<Probe>("victim", &j);
  victim->add_to_group("enemies");
  // The reference does not keep the node alive. It has to turn false once the node is freed, which
  // is what lets other code hold on to a node that may vanish.
  NodeRef<Probe> ref(victim);
  killer->on_update = [&] { victim->queue_free(); };
  tree.process(0.016f);
  // The victim was marked before its own update and still ran this frame.
  EXPECT_EQ(only(j, 'u'), (std::vector<std::string>{"u:killer", "u:victim"}));
  EXPECT_FALSE(ref);
  // Only the killer is left. The victim's group entry must go with it, or the group would still
  // count a dead node.
  EXPECT_EQ(tree.root()->child_count(), 1u);
  EXPECT_EQ(tree.group_size("enemies"), 0u);
}

TEST(SceneTree, PauseStopsAllButAlwaysNodesAndTheirChildren) {
  SceneTree tree;
  std::vector<std::string> j;
  tree.root()->add<Probe>("world", &j);
  auto* menu = tree.root()->add<Probe>("menu", &j);
  menu->set_process_mode(ProcessMode::Always);
  // The button sets no mode of its own and runs during the pause only because it inherits Always
  // from the menu.
  menu->add<Probe>("button", &j);
  tree.set_paused(true);
  tree.process(0.016f);
  EXPECT_EQ(only(j, 'u'), (std::vector<std::string>{"u:menu", "u:button"}));
  InputEvent e;
  e.type = InputType::Key;
  e.pressed = true;
  tree.dispatch_input(e);
  // Input visits children before their parent, the reverse of the update order. The paused world
  // gets no input either.
  EXPECT_EQ(only(j, 'i'), (std::vector<std::string>{"i:button", "i:menu"}));
}

// The update walk hands each node its ancestors' mode; it must reach exactly
// the nodes that ask can_process() themselves, at every depth and pause state.
TEST(SceneTree, UpdateReachesExactlyTheNodesThatCanProcess) {
  constexpr ProcessMode modes[] = {ProcessMode::Inherit, ProcessMode::Pausable, ProcessMode::Always,
                                   ProcessMode::Disabled};
  for (bool paused : {false, true}) {
    SceneTree tree;
    std::vector<std::string> j;
    // Filled with each parent ahead of its children, the same depth-first order as the update
    // walk. The comparison below therefore checks the order as well as the set of 4 + 16 + 64 = 84
    // nodes.
    std::vector<Probe*> all;
    // Three levels, every mode under every mode.
    for (ProcessMode a : modes) {
      auto* pa = tree.root()->add<Probe>(std::string("a").append(std::to_string(int(a))), &j);
      pa->set_process_mode(a);
      all.push_back(pa);
      for (ProcessMode b : modes) {
        // Each name extends its parent's name with the number of its own mode, so a failed
        // comparison shows the whole chain of modes.
        auto* pb = pa->add<Probe>(pa->name() + "b" + std::to_string(int(b)), &j);
        pb->set_process_mode(b);
        all.push_back(pb);
        for (ProcessMode c : modes) {
          auto* pc = pb->add<Probe>(pb->name() + "c" + std::to_string(int(c)), &j);
          pc->set_process_mode(c);
          all.push_back(pc);
        }
      }
    }
    tree.set_paused(paused);
    std::vector<std::string> expected;
    for (Probe* p : all)
      if (p->can_process()) expected.push_back("u:" + p->name());
    tree.process(0.016f);
    EXPECT_EQ(only(j, 'u'), expected) << "paused " << paused;
    // Two empty lists would compare equal, so this makes sure that the comparison had something to
    // compare.
    EXPECT_FALSE(expected.empty());
  }
}

TEST(SceneTree, PauseTurnedOnByAnUpdateStopsTheRestOfTheFrame) {
  SceneTree tree;
  std::vector<std::string> j;
  auto* pauser = tree.root()->add<Probe>("pauser", &j);
  tree.root()->add<Probe>("world", &j);
  auto* menu = tree.root()->add<Probe>("menu", &j);
  menu->set_process_mode(ProcessMode::Always);
  pauser->on_update = [&] { tree.set_paused(true); };
  tree.process(0.016f);
  // The pause is looked up during the walk and not once at its start. "world" comes after the
  // pauser and is skipped in the same frame, while "menu" still runs because its mode is Always.
  EXPECT_EQ(only(j, 'u'), (std::vector<std::string>{"u:pauser", "u:menu"}));
}

TEST(SceneTree, TimeScaleScalesDeltaButNotUnscaled) {
  SceneTree tree;
  std::vector<std::string> j;
  auto* p = tree.root()->add<Probe>("p", &j);
  tree.time_scale = 0.25f;
  tree.process(0.1f);
  EXPECT_FLOAT_EQ(p->last_delta, 0.025f);
  EXPECT_FLOAT_EQ(tree.unscaled_delta(), 0.1f);
}

TEST(SceneTree, InputStopsAtFirstHandlerTopmostFirst) {
  SceneTree tree;
  std::vector<std::string> j;
  tree.root()->add<Probe>("world", &j);
  auto* layer = tree.root()->add<CanvasLayer>(10);
  auto* top = layer->add<Probe>("top", &j);
  top->consume = true;
  InputEvent e;
  tree.dispatch_input(e);
  // The probe on layer 10 is asked before the world below it and consumes the event, so "world"
  // never appears.
  EXPECT_EQ(only(j, 'i'), (std::vector<std::string>{"i:top"}));
}

TEST(SceneTree, DeferredCallsRunAfterUpdatesAndSkipDeadOwners) {
  SceneTree tree;
  std::vector<std::string> j;
  auto* p = tree.root()->add<Probe>("p", &j);
  auto* doomed = tree.root()->add<Probe>("doomed", &j);
  p->on_update = [&] {
    tree.call_deferred([&] { j.push_back("deferred"); });
    // Passing a node ties the call to its life. Here doomed is still alive at the end of the
    // frame, so the call runs.
    tree.call_deferred(*doomed, [&] { j.push_back("owned"); });
    p->on_update = nullptr;
  };
  tree.process(0.016f);
  // Both ran after every update of the frame.
  EXPECT_EQ(j, (std::vector<std::string>{"u:p", "u:doomed", "deferred", "owned"}));
  // A tracked call whose owner is destroyed first does not run.
  tree.call_deferred(*doomed, [&] { j.push_back("never"); });
  tree.root()->remove_child(doomed);
  tree.process(0.016f);
  EXPECT_EQ(std::count(j.begin(), j.end(), "never"), 0);
}

TEST(Signal, TrackedSlotsDisconnectWithTheirListener) {
  Signal<int> sig;
  int calls = 0;
  {
    Node listener;
    sig.connect(listener, [&](int v) { calls += v; });
    sig.emit(2);
    EXPECT_EQ(sig.connection_count(), 1u);
  }
  sig.emit(5);
  EXPECT_EQ(calls, 2);
  // The listener died at the end of the block and took its connection along. The emit of 5
  // therefore reaches nobody and calls stays at 2.
  EXPECT_EQ(sig.connection_count(), 0u);
}

TEST(Signal, DisconnectDuringEmitSkipsLaterSlot) {
  Signal<> sig;
  int a = 0, b = 0;
  // Captured by reference because the id exists only after the second connect, while the first
  // slot reads it later, during emit. The second emit disconnects the same id again, which must do
  // no harm.
  ConnectionId second = 0;
  sig.connect([&] {
    ++a;
    sig.disconnect(second);
  });
  second = sig.connect([&] { ++b; });
  sig.emit();
  sig.emit();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
}

TEST(Camera2D, LimitsKeepViewInsideAndZoomScales) {
  SceneTree tree;
  auto* cam = tree.root()->add<Camera2D>();
  cam->zoom = {2, 2};
  cam->limit_left = 0;
  cam->limit_top = 0;
  cam->limit_right = 1800;
  cam->limit_bottom = 1200;
  cam->position = {0, 0};
  tree.process(0.016f);
  tree.set_view_size({1280, 720});
  // Half view is 320 x 180 world units: the centre clamps to (320, 180).
  EXPECT_EQ(cam->screen_center({1280, 720}), (Vec2{320, 180}));
  // The clamped centre of the camera has to land in the middle of the view: half of 1280 x 720 is
  // (640, 360).
  Vec2 s = tree.world_view_transform().xform({320, 180});
  EXPECT_FLOAT_EQ(s.x, 640);
  EXPECT_FLOAT_EQ(s.y, 360);
}
