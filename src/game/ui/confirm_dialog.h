// Confirmations for destructive choices: a dimmed screen with a message, a
// step counter when it asks more than once, "No, Go Back" and a yes button
// (and optional extra choices). Focus starts on "No, Go Back" so a stray
// accept never confirms; cancel closes only the dialog. The action runs
// after the last yes, once the dialog has closed and focus is back on the
// opener. The dialog is a child of its host and is freed at the end of the
// frame it closes in. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/buttons.h"
#include "platform/ui/label.h"

namespace umbra {

class ConfirmDialog : public Control {
 public:
  ConfirmDialog();
  void setup(Label* message, Label* step_label, Button* yes, Button* no, std::vector<std::string> steps,
             std::function<void()> on_yes, Control* return_focus);
  int step() const { return step_; }
  const std::vector<std::string>& steps() const { return steps_; }
  Label* message_label() const { return message_; }
  Label* step_label() const { return step_label_; }
  Button* yes_button() const { return yes_; }
  Button* no_button() const { return no_; }
  bool closed() const { return closed_; }
  // Returns focus to the opener (if still shown) and frees the dialog at the frame's end.
  void close();
  void enter_tree() override;
  void input(const InputEvent& event) override;

 private:
  void show_step();
  void on_yes_pressed();
  Label* message_ = nullptr;
  Label* step_label_ = nullptr;
  Button* yes_ = nullptr;
  Button* no_ = nullptr;
  std::vector<std::string> steps_;
  std::function<void()> on_yes_;
  NodeRef<Control> return_focus_;
  int step_ = 0;
  bool closed_ = false;
};

namespace ui {

struct ConfirmExtra {
  std::string text;
  std::function<void()> action;
};

// Builds a confirmation over `host` (as its last child) and returns it.
ConfirmDialog* confirm(Control* host, std::vector<std::string> steps, std::function<void()> on_yes,
                       std::string yes_text = "Yes", bool danger = false, Control* return_focus = nullptr,
                       std::vector<ConfirmExtra> extra = {});

}  // namespace ui
}  // namespace umbra
