// A label whose text is made by a function and made again whenever the
// input device changes (keyboard or pad) or a binding changes, so prompts
// such as "Move: WASD" follow the player without rebuilding the screen. It
// listens only while in a tree. Main thread only.
#pragma once

#include <functional>

#include "platform/ui/label.h"

namespace umbra {

class Settings;

class PromptLabel : public Label {
 public:
  // `settings` may be null (no updates but refresh); it must outlive the label.
  PromptLabel(Settings* settings, std::function<std::string()> make);
  // Makes the text again; does nothing without a make function.
  void refresh();
  void enter_tree() override;
  void exit_tree() override;

 private:
  Settings* settings_;
  std::function<std::string()> make_;
  ConnectionId device_conn_ = 0, changed_conn_ = 0;
};

namespace ui {
std::unique_ptr<PromptLabel> prompt_label(Settings* settings, std::function<std::string()> make, float size = 16,
                                          Color color = Color{0.68f, 0.62f, 0.78f}, HAlign align = HAlign::Left);
}

}  // namespace umbra
