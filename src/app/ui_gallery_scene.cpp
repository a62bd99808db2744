/*
 * Lays out the UI kit's widgets in one panel: buttons, switches and value controls on the left, a
 * tabbed list on the right. The factory returns a root with a still empty Gallery, whose ready
 * builds the panel detached, moves it into a scaled layer and only then sets the focus.
 */
#include "app/ui_gallery_scene.h"

#include "game/ui/confirm_dialog.h"
#include "game/ui/focus_links.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/tab_container.h"

namespace umbra {

namespace {

// Builds the gallery once it is in the tree (focus needs one).
class Gallery : public Node {
 public:
  Gallery() : Node("UiGallery") {}
  void ready() override {
    ui::show_focus(true);
    auto* layer = add<ScaledLayer>(nullptr, 2);
    Control* root = layer->root();
    auto sp = ui::screen_panel(ui::panel_size(root->size(), {1160, 640}, 0.86f), 0.0f);
    // A borrowed pointer into the panel that sp.root owns; filling goes through it until the panel
    // is handed to the layer.
    VBoxContainer* body = sp.body;
    body->add_child(ui::title("UI Kit"));
    auto* cols = body->add<HBoxContainer>();
    cols->set_separation(24);
    cols->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* left = cols->add<VBoxContainer>();
    left->set_h_size_flags(SIZE_EXPAND_FILL);
    left->set_separation(12);
    left->add_child(ui::label("Buttons", 22, ui::ACCENT));
    auto* row = left->add<HBoxContainer>();
    row->set_separation(12);
    auto* play = row->add_child(ui::button("Play"));
    auto* off = row->add_child(ui::button("Locked"));
    off->set_disabled(true);
    row->add_child(ui::danger_button("Erase", {}));
    left->add_child(ui::hsep());
    auto* sw = left->add<Switch>("Screen shake");
    // Sets the starting state without announcing it as a toggle.
    sw->set_pressed_no_signal(true);
    left->add<Switch>("Reduce flashing");
    auto* cb = left->add<CheckBox>("Show this again");
    cb->set_pressed_no_signal(true);
    auto* slider_row = left->add<HBoxContainer>();
    slider_row->add_child(ui::label("Music", 20));
    auto* slider = slider_row->add<HSlider>();
    slider->set_h_size_flags(SIZE_EXPAND_FILL);
    slider->set_step(5);
    slider->set_value(65);
    auto* choice = left->add<OptionButton>();
    for (const char* t : {"Windowed", "Fullscreen", "Borderless"}) choice->add_item(t);
    auto* num = left->add<NumberBox>();
    // The range goes in before the value, so 60 is set against 30 to 240 and not against whatever
    // range the control began with.
    num->set_range(30, 240);
    num->set_value(60);
    num->suffix = " fps";
    auto* bar = left->add<ProgressBar>();
    bar->set_range(0, 100);
    bar->set_value(62);
    // Only the height is fixed, at 14; a minimum width of 0 leaves the width to the container.
    bar->set_custom_minimum_size({0, 14});
    bar->add_style_override("background", ui::box(ui::BG_SOFT, ui::BORDER.darkened(0.3f), 6, 0));
    bar->add_style_override("fill", ui::box(ui::PINK.darkened(0.25f), ui::PINK, 6, 0));

    auto* tabs = cols->add<TabContainer>();
    tabs->set_h_size_flags(SIZE_EXPAND_FILL);
    tabs->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* scroll = tabs->add<ScrollContainer>("Codex");
    auto* list = scroll->add<VBoxContainer>();
    list->set_h_size_flags(SIZE_EXPAND_FILL);
    for (int i = 0; i < 12; ++i) {
      auto* entry = list->add<PanelContainer>();
      entry->add_style_override("panel", ui::box(ui::BG_SOFT, ui::BORDER.darkened(0.4f), 8, 10));
      auto* v = entry->add<VBoxContainer>();
      // The remainder cycles through three names, so the twelve entries show each one four times.
      v->add_child(ui::label(i % 3 == 0 ? "Stray Thought" : i % 3 == 1 ? "Gaze Bolt" : "Thick Eyelid", 20, ui::ACCENT));
      v->add_child(ui::wrapped("Drifts toward the creature and bumps into it; weak alone, a crowd together.", 16));
    }
    // This page and the next stay empty; they are there to give the tab bar three tabs.
    tabs->add<Control>("Runs");
    tabs->add<Control>("Records");
    // Ownership moves to the layer here, while the raw widget pointers taken above go on pointing
    // at the same controls.
    root->add_child(std::move(sp.root));
    ui::link_row({play, off});
    // Must come after the panel has joined the tree, since a detached button can't take the focus.
    play->grab_focus();
    (void)sw;
  }
};

}  // namespace

std::unique_ptr<Node> make_ui_gallery_scene() {
  auto root = std::make_unique<Node>("UiGalleryScene");
  root->add<Gallery>();
  return root;
}

}  // namespace umbra
