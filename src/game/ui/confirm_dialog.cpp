/*
 * Asks a question over a host control, in one or more steps, and runs an action after the last
 * yes. confirm() sizes and creates the widgets, hands them to setup() and gives the finished
 * dialog to the host; entering the tree then queues focus on the no button. A yes press advances
 * step_ until the steps run out. Yes, no, the extra choices and the cancel key all end in close(),
 * where closed_ makes the closing work happen once.
 */
#include "game/ui/confirm_dialog.h"

#include <cassert>
#include <cstdio>

#include "game/ui/focus_links.h"
#include "game/ui/ui.h"

namespace umbra {

ConfirmDialog::ConfirmDialog() : Control("ConfirmDialog") { focus_layer = true; }

void ConfirmDialog::setup(Label* message, Label* step_label, Button* yes, Button* no, std::vector<std::string> steps,
                          std::function<void()> on_yes, Control* return_focus) {
  message_ = message;
  step_label_ = step_label;
  yes_ = yes;
  no_ = no;
  steps_ = std::move(steps);
  on_yes_ = std::move(on_yes);
  return_focus_ = return_focus;
  step_ = 0;
  yes_->pressed.connect(*this, [this] { on_yes_pressed(); });
  no_->pressed.connect(*this, [this] { close(); });
  show_step();
}

// The index is clamped to the last text, and an empty list leaves both labels as they are. A
// single step hides the counter, since "1 of 1" would tell the player nothing.
void ConfirmDialog::show_step() {
  if (steps_.empty()) return;
  message_->set_text(steps_[size_t(std::min<int>(step_, int(steps_.size()) - 1))]);
  if (steps_.size() >= 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Confirmation %d of %d", step_ + 1, int(steps_.size()));
    step_label_->set_text(buf);
    step_label_->show();
  } else {
    step_label_->set_text({});
    step_label_->hide();
  }
}

// With two steps, the first press makes step_ 1 and shows "Confirmation 2 of 2"; the second makes
// it 2, which closes and runs the action. With no steps the first press already confirms.
void ConfirmDialog::on_yes_pressed() {
  if (closed_) return;
  ++step_;
  if (step_ < int(steps_.size())) {
    show_step();
    // Focus leaves the yes button between steps, so repeated accept presses cannot run through all
    // of them.
    no_->grab_focus();
    return;
  }
  // Closing comes first so that focus the action moves elsewhere is not pulled back to the opener.
  // The dialog is only queued for deletion, so on_yes_ can still be called here.
  close();
  if (on_yes_) on_yes_();
}

void ConfirmDialog::close() {
  if (closed_) return;
  closed_ = true;
  // The opener may be gone, hidden or about to be freed. Then focus is just released, and only if
  // it lies in this dialog; focus held elsewhere is left alone.
  Control* back = return_focus_.get();
  if (back && back->is_visible_in_tree() && !back->is_queued_for_deletion()) back->grab_focus();
  else if (Control* f = focus_owner(); f && (f == this || is_ancestor_of(f))) f->release_focus();
  queue_free();
}

void ConfirmDialog::enter_tree() {
  Control::enter_tree();
  // Focus is taken at the end of the frame, so a dialog closed within the same frame must not grab
  // it back.
  tree()->call_deferred(*this, [this] {
    if (!closed_ && no_) no_->grab_focus();
  });
}

void ConfirmDialog::input(const InputEvent& event) {
  // Seen before the host (a later child): cancel closes only the dialog.
  if (!closed_ && !event.is_pointer() && is_action(event, UiAction::Cancel)) {
    event.set_handled();
    play_ui_sound(*this, "ui_click");
    close();
    return;
  }
  Control::input(event);
}

namespace ui {

namespace {
constexpr Vec2 BUTTON_SIZE{200, 56};
constexpr float BUTTON_GAP = 24;
}  // namespace

ConfirmDialog* confirm(Control* host, std::vector<std::string> steps, std::function<void()> on_yes,
                       std::string yes_text, bool danger, Control* return_focus, std::vector<ConfirmExtra> extra) {
  assert(host && "confirm needs a host control to open over");
  // The dialog keeps inside its host: the message narrows, and the buttons
  // stand one above the other when they do not fit side by side.
  float room = available_size(host).x - 2 * 16 - 2 * PANEL_MARGIN;
  size_t count = extra.size() + 2;
  // Two buttons need 2 * 200 + 24 = 424 across, and one extra choice raises that to 648. With less
  // room than this they are stacked.
  bool stack = float(count) * BUTTON_SIZE.x + float(count - 1) * BUTTON_GAP > room;
  ScreenPanel sp = screen_panel_into(std::make_unique<ConfirmDialog>(), {std::min(560.0f, room + 2 * PANEL_MARGIN), 0},
                                     0.55f);
  auto* dialog = static_cast<ConfirmDialog*>(sp.root.get());
  auto* message = sp.body->add_child(wrapped({}, 22, TEXT, std::min(500.0f, room)));
  message->horizontal_alignment = HAlign::Center;
  message->balance_lines = true;
  auto* step_label = sp.body->add_child(label({}, 16, MUTED, HAlign::Center));
  BoxContainer* row = stack ? static_cast<BoxContainer*>(sp.body->add<VBoxContainer>("Buttons"))
                            : static_cast<BoxContainer*>(sp.body->add<HBoxContainer>("Buttons"));
  row->set_separation(stack ? 10 : BUTTON_GAP);
  row->set_alignment(BoxAlign::Center);
  Vec2 button_size{std::min(BUTTON_SIZE.x, room), BUTTON_SIZE.y};
  std::vector<Control*> buttons;
  auto* no = row->add_child(button("No, Go Back", {}, 22, button_size));
  buttons.push_back(no);
  NodeRef<ConfirmDialog> self(dialog);
  for (auto& e : extra) {
    auto* b = row->add_child(button(e.text, {}, 22, button_size));
    // An extra choice acts on its first press, whatever step the dialog is on, and closes before
    // acting just as yes does.
    b->pressed.connect(*dialog, [self, action = e.action] {
      if (ConfirmDialog* d = self.get()) d->close();
      if (action) action();
    });
    buttons.push_back(b);
  }
  std::unique_ptr<Button> yes_owned = danger ? danger_button(std::move(yes_text), {}, 22) : button(std::move(yes_text), {}, 22);
  yes_owned->set_custom_minimum_size(button_size);
  auto* yes = row->add_child(std::move(yes_owned));
  buttons.push_back(yes);
  dialog->setup(message, step_label, yes, no, std::move(steps), std::move(on_yes), return_focus);
  host->add_child(std::move(sp.root));
  // A row, or a column when stacked: focus cannot leave the dialog either way.
  if (stack) link_column(buttons);
  else link_row(buttons);
  return dialog;
}

}  // namespace ui
}  // namespace umbra
