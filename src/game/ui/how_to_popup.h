// The how-to-play card shown at the start of a new run: the four controls
// of the current device (following keyboard/pad switches while open), what
// the game is about, a check box that keeps it from showing again, and
// "Got It". The cancel or pause action closes it without a sound, so the
// pause key never opens the pause menu while it is up.
//
// Added by the HUD to its pause layer; keeps running during the
// game-wide pause; raises `closed` once and frees itself at the frame's end.
// Main thread only.
#pragma once

#include "platform/signal.h"
#include "platform/ui/buttons.h"

namespace umbra {

class Settings;

class HowToPopup : public Control {
 public:
  // `settings` may be null (desktop texts without prompts; nothing stored).
  explicit HowToPopup(Settings* settings);

  CheckBox* show_check = nullptr;
  Button* got_it = nullptr;
  Signal<> closed;

  // The text of a row ("Move", "Recall", "Forget", "Pause") for the device in use.
  std::string row_text(std::string_view caption) const;
  void close();
  bool is_closed() const { return closed_; }

  void enter_tree() override;
  void input(const InputEvent& event) override;

 private:
  void build();
  Settings* settings_;
  bool built_ = false;
  bool closed_ = false;
};

}  // namespace umbra
