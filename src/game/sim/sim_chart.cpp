/*
 * Boils the balance sweep's JSON records down to figures and paints them as one PNG.
 * chart_figures() builds a level entry from each summary, sorts the wave records into samples per
 * level and wave, and reduces these to medians, ending counts and a ranking of death causes.
 * write_sim_chart() then loads the fonts and opens an offscreen canvas, on which draw_chart() lays
 * out the panels. The drawing functions share a Painter and read the finished figures without
 * changing them.
 */
#include "game/sim/sim_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "game/data/data.h"
#include "game/ui/ui.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/offscreen.h"

namespace umbra {
namespace {

using Json = nlohmann::ordered_json;

// Sorts the caller's vector in place, so its order is lost. An even count averages the middle
// pair: 1, 3, 4, 10 gives 3.5. No samples give 0.
double median(std::vector<double>& v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A missing key and a value that isn't a number both read as 0, so an incomplete record doesn't
// throw.
double number(const Json& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_number() ? it->get<double>() : 0.0;
}

// --- drawing --------------------------------------------------------------------------------

// One colour per level, from calm to alarming.
constexpr std::array<Color, 6> LEVEL_COLORS{
    Color{0.55f, 0.95f, 0.7f}, Color{0.5f, 0.78f, 1.0f}, Color{0.62f, 0.5f, 1.0f},
    Color{1.0f, 0.7f, 0.9f},   Color{1.0f, 0.62f, 0.35f}, Color{0.95f, 0.3f, 0.4f}};

// The clamp keeps the index inside the table: level 7 gets the last colour, level -1 the first.
Color level_color(int level) { return LEVEL_COLORS[size_t(std::clamp(level, 0, 5))]; }

// Borrows the canvas and fonts, which must outlive it. The font pointers may be null when loading
// failed.
struct Painter {
  Canvas& c;
  const Font* regular = nullptr;
  const Font* bold = nullptr;

  void text(Vec2 at, const std::string& s, float size, Color color, HAlign h = HAlign::Left,
            VAlign v = VAlign::Top, bool strong = false) {
    TextStyle st;
    st.size = size;
    st.color = color;
    st.align = h;
    st.valign = v;
    st.font = strong ? bold : regular;
    c.text(at, s, st);
  }

  // A framed panel with its title; returns the inner plotting area.
  Rect2 panel(Rect2 r, const std::string& title, const std::string& note = {}) {
    c.rect(r, ui::BG_SOFT);
    c.rect_outline(r, Color{ui::BORDER.r, ui::BORDER.g, ui::BORDER.b, 0.7f}, 2.0f);
    text(r.position + Vec2{16, 12}, title, 20, ui::TEXT, HAlign::Left, VAlign::Top, true);
    if (!note.empty()) text(Vec2{r.end().x - 16, r.position.y + 16}, note, 14, ui::MUTED, HAlign::Right);
    // The insets leave 56 on the left for the scale's labels, 48 above for the title, 20 on the
    // right (76 - 56) and 36 below (84 - 48) for the axis labels.
    return Rect2{r.position + Vec2{56, 48}, r.size - Vec2{76, 84}};
  }

  // Horizontal guide lines with their values, for a scale from 0 to top.
  void grid(Rect2 area, double top, int steps, const char* fmt) {
    // Runs to steps inclusive, so 4 steps draw 5 lines: a top of 100 is labelled 0, 25, 50, 75,
    // 100. The zero line is drawn stronger as the baseline.
    for (int i = 0; i <= steps; ++i) {
      float y = area.end().y - area.size.y * float(i) / float(steps);
      c.line({area.position.x, y}, {area.end().x, y}, Color{1, 1, 1, i == 0 ? 0.35f : 0.08f}, 1.0f);
      char label[32];
      // The value passed is a double, so fmt must hold exactly one floating-point conversion such
      // as "%.0f".
      std::snprintf(label, sizeof label, fmt, top * i / steps);
      text({area.position.x - 8, y}, label, 13, ui::MUTED, HAlign::Right, VAlign::Center);
    }
  }
};

// A round top for a scale, so the guide lines read well.
double nice_top(double v) {
  // Takes the power of ten at or below v and picks the first multiple that covers it: 37 gives p =
  // 10, skips 10, 20 and 25, and returns 50. A zero scale becomes 1, since log10 needs a positive
  // value and callers divide by the result.
  if (v <= 0.0) return 1.0;
  double p = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (v <= m * p) return m * p;
  // Ten times p already covers v in exact arithmetic, so this is reached only through rounding.
  return 10.0 * p;
}

// Guide lines that fall on whole numbers where the scale allows it.
int grid_steps(double top) {
  // The first count that divides the top exactly wins: 20 gets 4 steps of 5, and 50 gets 5 steps
  // of 10. A top of 2.5 fits none and falls through to 5 steps of 0.5.
  for (int k : {4, 5, 2, 1})
    if (std::fmod(top, double(k)) == 0.0) return k;
  return 5;
}

void draw_win_rates(Painter& p, Rect2 r, const ChartFigures& f) {
  Rect2 a = p.panel(r, "Win rate per level", std::to_string(f.runs) + " runs each");
  // Room above a full bar for its label.
  a.position.y += 24;
  // Shrinks by as much as the top moved down, so the baseline stays where the labels below expect
  // it.
  a.size.y -= 24;
  p.grid(a, 100.0, 4, "%.0f%%");
  size_t n = f.levels.size();
  // With no levels the divisor is 1, not 0, and the loop below draws nothing.
  float slot = a.size.x / float(std::max<size_t>(n, 1));
  for (size_t i = 0; i < n; ++i) {
    const LevelFigures& l = f.levels[i];
    float rate = float(l.win_rate());
    float x0 = a.position.x + slot * float(i) + slot * 0.2f;
    float w = slot * 0.6f;
    // The rate is a fraction, and the grid's 100% is the full height of the area, so 0.25 fills a
    // quarter of it.
    float h = a.size.y * rate;
    p.c.rect(Rect2{x0, a.end().y - h, w, h}, level_color(l.level));
    char label[32];
    std::snprintf(label, sizeof label, "%.0f%%", rate * 100.0);
    p.text({x0 + w * 0.5f, a.end().y - h - 6}, label, 16, ui::TEXT, HAlign::Center, VAlign::Bottom, true);
    std::snprintf(label, sizeof label, "%d/%d", l.won, l.runs);
    p.text({x0 + w * 0.5f, a.end().y + 22}, label, 12, ui::MUTED, HAlign::Center, VAlign::Top);
    p.text({x0 + w * 0.5f, a.end().y + 6}, "Level " + std::to_string(l.level), 13, ui::TEXT, HAlign::Center);
  }
}

void draw_endings(Painter& p, Rect2 r, const ChartFigures& f) {
  Rect2 a = p.panel(r, "Where runs ended", "bars per level: the wave a run died at; the last bar counts wins");
  // Starting at 1 keeps the scale above zero when no run has ended or won.
  int top = 1;
  for (const LevelFigures& l : f.levels) {
    top = std::max(top, l.won);
    for (int w = 1; w <= CHART_WAVES; ++w) top = std::max(top, l.ended_at[size_t(w)]);
  }
  double scale = nice_top(top);
  p.grid(a, scale, grid_steps(scale), "%.0f");
  // One bin per wave and a last one for wins. Bins count from 0 and waves from 1, hence the b + 1
  // when ended_at is read.
  const int bins = CHART_WAVES + 1;
  float slot = a.size.x / float(bins);
  size_t n = std::max<size_t>(f.levels.size(), 1);
  // The levels' bars share 80% of a slot side by side; the rest separates one wave from the next.
  float bar = slot * 0.8f / float(n);
  for (int b = 0; b < bins; ++b) {
    float x = a.position.x + slot * float(b) + slot * 0.1f;
    for (size_t i = 0; i < f.levels.size(); ++i) {
      const LevelFigures& l = f.levels[i];
      int count = b < CHART_WAVES ? l.ended_at[size_t(b + 1)] : l.won;
      float h = a.size.y * float(count / scale);
      if (count > 0) p.c.rect(Rect2{x + bar * float(i), a.end().y - h, std::max(bar - 1.0f, 1.0f), h}, level_color(l.level));
    }
    std::string label = b < CHART_WAVES ? std::to_string(b + 1) : "Won";
    bool boss = b + 1 == 10 || b + 1 == 20;
    p.text({x + slot * 0.4f, a.end().y + 6}, label, 13, boss ? ui::ACCENT : ui::TEXT, HAlign::Center, VAlign::Top,
           b == CHART_WAVES || boss);
  }
  p.text({a.position.x, a.end().y + 24}, "wave", 12, ui::MUTED);
}

using Series = std::array<double, CHART_WAVES + 1> LevelFigures::*;

// The series is a pointer to one of LevelFigures' per-wave arrays, so l.*series picks the figure
// to plot and one function serves all five line panels.
void draw_series(Painter& p, Rect2 r, const ChartFigures& f, const std::string& title, Series series) {
  Rect2 a = p.panel(r, title, "median");
  double top = 0.0;
  for (const LevelFigures& l : f.levels)
    for (int w = 1; w <= CHART_WAVES; ++w)
      if (l.played[size_t(w)] > 0) top = std::max(top, (l.*series)[size_t(w)]);
  top = nice_top(top);
  int steps = grid_steps(top);
  // Decimals appear only when the steps don't land on whole numbers: a top of 20 in 4 steps prints
  // 5, 10, 15, while 2.5 in 5 steps prints 0.5, 1.0, 1.5.
  p.grid(a, top, steps, std::fmod(top, double(steps)) == 0.0 ? "%.0f" : "%.1f");
  // Wave 1 sits on the left edge and the last wave on the right, which makes CHART_WAVES - 1 gaps.
  auto x_of = [&](int w) { return a.position.x + a.size.x * float(w - 1) / float(CHART_WAVES - 1); };
  for (int w : {1, 5, 10, 15, 20})
    p.text({x_of(w), a.end().y + 6}, std::to_string(w), 12, w % 10 == 0 ? ui::ACCENT : ui::MUTED, HAlign::Center);
  std::vector<Vec2> points;
  for (const LevelFigures& l : f.levels) {
    points.clear();
    for (int w = 1; w <= CHART_WAVES; ++w) {
      // The line stops at the first wave the level has no record of; its median there is 0 and
      // would draw a false drop.
      if (l.played[size_t(w)] == 0) break;
      float y = a.end().y - a.size.y * float((l.*series)[size_t(w)] / top);
      points.push_back({x_of(w), y});
    }
    Color col = level_color(l.level);
    // A level that got no further than wave 1 has a single point, which shows as a dot without a
    // line.
    if (points.size() >= 2) p.c.polyline(points, col, 2.5f);
    for (Vec2 pt : points) p.c.circle(pt, 3.0f, col);
  }
}

void draw_causes(Painter& p, Rect2 r, const ChartFigures& f) {
  char note[64];
  std::snprintf(note, sizeof note, "share of %d deaths, typical wave", f.deaths);
  Rect2 a = p.panel(r, "What kills", note);
  // Returning here also guarantees that a first cause exists for the scaling below.
  if (f.causes.empty()) {
    p.text(a.center(), f.immortal ? "Immortal runs: nothing dies" : "No run died", 18, ui::GOOD, HAlign::Center,
           VAlign::Center, true);
    return;
  }
  // Each row's bar runs behind its label, scaled to the commonest cause, so the
  // ranking reads even when deaths are spread and names are long.
  float row = a.size.y / float(CHART_CAUSES);
  // Reaches back into the margin meant for scale labels, as this panel has none: 56 - 40 puts the
  // bars 16 from the panel's edge, in line with the title.
  float left = a.position.x - 40.0f;
  float width = a.end().x - left;
  for (size_t i = 0; i < f.causes.size(); ++i) {
    float y = a.position.y + row * float(i);
    float share = float(f.cause_share(i));
    // With a commonest share of 0.4, a cause at 0.2 gets half the width. The tiny floor avoids
    // dividing by zero.
    float w = width * share / float(std::max(f.cause_share(0), 1e-9));
    Color bar{ui::DANGER.r, ui::DANGER.g, ui::DANGER.b, i == 0 ? 0.6f : 0.35f};
    p.c.rect(Rect2{left, y + 2.0f, std::max(w, 3.0f), row - 4.0f}, bar);
    p.text({left + 8, y + row * 0.5f}, cause_label(f.causes[i].source), 15, ui::TEXT, HAlign::Left, VAlign::Center,
           i == 0);
    char label[48];
    std::snprintf(label, sizeof label, "%.0f%%  (%d, wave %.0f)", share * 100.0, f.causes[i].deaths,
                  f.causes[i].median_wave);
    p.text({left + width - 8, y + row * 0.5f}, label, 14, ui::TEXT, HAlign::Right, VAlign::Center);
  }
}

void draw_chart(Canvas& c, const ChartFigures& f, const Font* regular, const Font* bold) {
  Painter p{c, regular, bold};
  c.rect(Rect2{0, 0, float(CHART_WIDTH), float(CHART_HEIGHT)}, ui::BG);
  p.text({32, 22}, "UMBRAKIN  balance sweep", 30, ui::PINK, HAlign::Left, VAlign::Top, true);
  char sub[160];
  // The last seed is the first plus runs - 1: 50 runs from seed 100 end at 149. The inner max
  // stops zero runs from giving a range that ends before it starts.
  std::snprintf(sub, sizeof sub, "%d autopilot runs per level, seeds %llu to %llu%s", f.runs, f.seed,
                f.seed + (unsigned long long)std::max(f.runs - 1, 0), f.immortal ? ", immortal" : "");
  p.text({34, 62}, sub, 16, ui::MUTED);
  // The legend: one colour per level.
  float lx = float(CHART_WIDTH) - 32;
  // Laid out from the right edge leftwards, so walking the levels backwards makes them read in
  // their own order. Each entry moves lx by its text width plus 40, which leaves room for the dot.
  for (auto it = f.levels.rbegin(); it != f.levels.rend(); ++it) {
    std::string name = "Level " + std::to_string(it->level);
    float w = regular ? regular->line_width(name, 15) : 60.0f;
    p.text({lx, 40}, name, 15, ui::TEXT, HAlign::Right, VAlign::Center);
    c.circle({lx - w - 12, 40}, 6.0f, level_color(it->level));
    lx -= w + 40;
  }

  const float m = 24.0f;
  const float top = 96.0f;
  const float row1 = 390.0f;
  draw_win_rates(p, Rect2{m, top, 440, row1}, f);
  draw_endings(p, Rect2{m + 440 + m, top, float(CHART_WIDTH) - 440 - 3 * m, row1}, f);

  const float y2 = top + row1 + m;
  // The lower row takes whatever height the header and upper row leave, and is split into three
  // columns of two stacked panels with a margin between them.
  const float h2 = float(CHART_HEIGHT) - y2 - m;
  const float w3 = (float(CHART_WIDTH) - 4 * m) / 3.0f;
  const float half = (h2 - m) / 2.0f;
  draw_series(p, Rect2{m, y2, w3, half}, f, "Memories earned per wave", &LevelFigures::earned);
  draw_series(p, Rect2{m, y2 + half + m, w3, half}, f, "Memories spent after the wave", &LevelFigures::spent);
  draw_series(p, Rect2{2 * m + w3, y2, w3, half}, f, "Health lost per wave", &LevelFigures::health_lost);
  draw_series(p, Rect2{2 * m + w3, y2 + half + m, w3, half}, f, "Kills per wave", &LevelFigures::kills);
  draw_series(p, Rect2{3 * m + 2 * w3, y2, w3, half}, f, "Crowd peak (thoughts at once)", &LevelFigures::crowd_peak);
  draw_causes(p, Rect2{3 * m + 2 * w3, y2 + half + m, w3, half}, f);
}

}  // namespace

// Swaps the kind before " (" for its display name and keeps the rest: "abc (beam)" becomes the
// name of abc followed by " (beam)". A kind the data doesn't know is shown as it stands.
std::string cause_label(const std::string& source) {
  if (source.empty()) return "Unknown";
  size_t cut = source.find(" (");
  std::string kind = source.substr(0, cut);
  const data::EnemyDef* e = data::enemy(kind);
  std::string name = e ? std::string(e->name) : kind;
  return cut == std::string::npos ? name : name + source.substr(cut);
}

ChartFigures chart_figures(const std::vector<Json>& waves, const std::vector<Json>& summaries) {
  ChartFigures f;
  for (const Json& s : summaries) {
    LevelFigures l;
    l.level = int(number(s, "level"));
    l.runs = int(number(s, "runs"));
    l.won = int(number(s, "won"));
    l.died = int(number(s, "died"));
    // The run count, seed and immortal flag belong to the whole chart, so with several summaries
    // the last one's values stay.
    f.runs = l.runs;
    f.seed = s.value("seed", 0ull);
    f.immortal = s.value("immortal", false);
    f.levels.push_back(l);
  }
  // Collected across all levels and kept in order of first appearance, which the stable sort below
  // relies on for ties.
  std::vector<std::pair<std::string, std::vector<double>>> causes;  // source, the waves it killed at
  for (LevelFigures& l : f.levels) {
    // Fresh for every level. The five rows are earned, spent, damage taken, kills and crowd peak;
    // the pushes and the medians below must use the same order.
    std::array<std::array<std::vector<double>, CHART_WAVES + 1>, 5> samples;
    for (const Json& line : waves) {
      // Records of a level that has no summary match no pass of the outer loop and are left out.
      if (int(number(line, "level")) != l.level) continue;
      int w = int(number(line, "wave"));
      // Keeps w inside the per-wave arrays. A record without a wave number reads as 0 and is
      // dropped here.
      if (w < 1 || w > CHART_WAVES) continue;
      ++l.played[size_t(w)];
      samples[0][size_t(w)].push_back(number(line, "earned"));
      samples[1][size_t(w)].push_back(number(line, "spent"));
      samples[2][size_t(w)].push_back(number(line, "damage_taken"));
      samples[3][size_t(w)].push_back(number(line, "kills"));
      samples[4][size_t(w)].push_back(number(line, "crowd_peak"));
      std::string ended = line.value("ended", "");
      // Stuck and stopped runs count as ended at this wave, but only real deaths go into the death
      // total and the causes. Wins come from the summary.
      if (ended == "died" || ended == "stuck" || ended == "stopped") ++l.ended_at[size_t(w)];
      if (ended == "died") {
        ++f.deaths;
        std::string source = line.value("died_of", "");
        auto it = std::find_if(causes.begin(), causes.end(), [&](const auto& c) { return c.first == source; });
        if (it == causes.end()) causes.push_back({source, {double(w)}});
        else it->second.push_back(double(w));
      }
    }
    for (int w = 1; w <= CHART_WAVES; ++w) {
      // A wave nobody played gets a median of 0, the same as a true zero; played is what tells
      // them apart.
      l.earned[size_t(w)] = median(samples[0][size_t(w)]);
      l.spent[size_t(w)] = median(samples[1][size_t(w)]);
      l.health_lost[size_t(w)] = median(samples[2][size_t(w)]);
      l.kills[size_t(w)] = median(samples[3][size_t(w)]);
      l.crowd_peak[size_t(w)] = median(samples[4][size_t(w)]);
    }
  }
  // Most deaths first; ties keep the order they first happened in.
  std::stable_sort(causes.begin(), causes.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  for (auto& [source, at] : causes) {
    // Causes past the limit are dropped from the list while f.deaths still includes them, so the
    // listed deaths may add up to less than the total.
    if (f.causes.size() == size_t(CHART_CAUSES)) break;
    int n = int(at.size());
    f.causes.push_back({source, n, median(at)});
  }
  return f;
}

bool write_sim_chart(const ChartFigures& figures, const std::string& path) {
  // The chart's own fonts: the game's, whatever the process set as default.
  std::unique_ptr<Font> regular = Font::load(files::resource_path("fonts/DejaVuSans.ttf").string());
  std::unique_ptr<Font> bold = Font::load(files::resource_path("fonts/DejaVuSans-Bold.ttf").string());
  Image picture = draw_offscreen(CHART_WIDTH, CHART_HEIGHT, ui::BG, [&](Canvas& c) {
    // A missing bold font falls back to the regular one. Both fonts are owned by this function, so
    // they outlive the drawing that borrows them.
    draw_chart(c, figures, regular.get(), bold ? bold.get() : regular.get());
  });
  if (picture.empty()) {
    log_line("Sim: can't draw the chart");
    return false;
  }
  // A failed save names the file in its own log line.
  return picture.save_png(path);
}

}  // namespace umbra
