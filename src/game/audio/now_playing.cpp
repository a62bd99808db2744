#include "game/audio/now_playing.h"

#include "game/services/settings.h"
#include "game/ui/ui.h"

namespace umbra {

NowPlaying::NowPlaying(MusicPlayback& music, Settings& settings)
    : ScaledLayer(&settings, LAYER, "NowPlaying"), music_(music), settings_(settings) {
  // Songs keep starting while the game is paused, and the card with them.
  set_process_mode(ProcessMode::Always);

  auto* card = root()->add<PanelContainer>("Card");
  StyleBox style = ui::box(ui::BG, ui::BORDER, 12, 10);
  style.content_margin.left = 16;
  style.content_margin.right = 18;
  card->add_style_override("panel", style);
  card->mouse_filter = MouseFilter::Ignore;
  card->set_opacity(0.0f);
  // Idle, the card is out of layout and drawing altogether, not merely transparent.
  card->hide();
  card_ = card;

  auto* lines = card->add<VBoxContainer>("Lines");
  lines->set_separation(0);
  lines->mouse_filter = MouseFilter::Ignore;
  heading_ = lines->add_child(ui::label("NOW PLAYING", 12, ui::PINK));
  title_ = lines->add_child(ui::label({}, 19, ui::TEXT));
  artist_ = lines->add_child(ui::label({}, 15, ui::MUTED));
  artist_->hide();
  for (Label* l : {heading_, title_, artist_}) l->mouse_filter = MouseFilter::Ignore;

  place();

  music_.track_changed.connect(*this, [this](const TrackRef& track) {
    if (settings_.v(settings::NOW_PLAYING)) announce(track);
  });
  settings_.changed.connect(*this, [this](SettingId key) {
    if (key == settings::SHOW_FPS) place();
    else if (key == settings::NOW_PLAYING && !settings_.v(settings::NOW_PLAYING)) hide_card();
  });
}

void NowPlaying::announce(const TrackRef& track) {
  std::string text = MusicPlayback::describe(track);
  size_t br = text.find('\n');
  title_->set_text(text.substr(0, br));
  std::string artist = br == std::string::npos ? std::string() : text.substr(br + 1);
  artist_->set_text(artist);
  artist_->set_visible(!artist.empty());

  fade_.kill();
  card_->set_opacity(0.0f);
  // Out of the tree there is no clock to run the animation on.
  if (!tree()) return;
  card_->show();
  Tween& t = tree()->tweens().create(*card_);
  PanelContainer* card = card_;
  t.set_clock(TweenClock::Real)
      .property(&card_->modulate.a, 0.0f, 1.0f, NOW_PLAYING_FADE_IN)
      .delay(NOW_PLAYING_HOLD)
      .property(&card_->modulate.a, 1.0f, 0.0f, NOW_PLAYING_FADE_OUT)
      .callback([card] { card->hide(); });
  fade_ = t;
}

void NowPlaying::hide_card() {
  fade_.kill();
  card_->set_opacity(0.0f);
  card_->hide();
}

void NowPlaying::place() {
  bottom_ = settings_.v(settings::SHOW_FPS) ? NOW_PLAYING_BOTTOM_FPS : NOW_PLAYING_BOTTOM;
  // A point anchor at the lower-left corner: the card keeps its left edge and
  // bottom line there and grows right and up to its content.
  card_->set_anchors_preset(LayoutPreset::BottomLeft, true);
  card_->set_offset(Side::Left, NOW_PLAYING_LEFT);
  card_->set_offset(Side::Right, NOW_PLAYING_LEFT);
  card_->set_offset(Side::Top, -bottom_);
  card_->set_offset(Side::Bottom, -bottom_);
}

}  // namespace umbra
