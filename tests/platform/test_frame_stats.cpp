/*
 * Checks the timing summaries and the one-line JSON report made from them, first with fixed
 * numbers and then with a headless App that records its own frames.
 */
#include "platform/frame_stats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app.h"

namespace umbra {
namespace {

TEST(FrameStats, SummariesUseNearestRank) {
  std::vector<double> ms;
  for (int i = 100; i >= 1; --i) ms.push_back(i);  // unsorted on purpose
  TimeSummary s = summarize(ms);
  // Nearest rank picks an existing value: for 1 to 100, half of 100 is rank 50 and 95 percent is
  // rank 95. No values give zeros.
  EXPECT_EQ(s.p50, 50);
  EXPECT_EQ(s.p95, 95);
  EXPECT_EQ(s.max, 100);
  TimeSummary one = summarize({7.5});
  EXPECT_EQ(one.p50, 7.5);
  EXPECT_EQ(one.p95, 7.5);
  TimeSummary none = summarize({});
  EXPECT_EQ(none.max, 0);
}

TEST(FrameStats, OneJsonLineWithEveryPart) {
  FrameStats stats;
  stats.reserve(3);
  stats.add({.update_ms = 0.1, .draw_ms = 0.4, .present_ms = 3.0, .frame_ms = 3.6, .batches = 4});
  stats.add({.update_ms = 0.2, .draw_ms = 0.5, .present_ms = 9.0, .frame_ms = 9.8, .batches = 12});
  stats.add({.update_ms = 0.3, .draw_ms = 0.6, .present_ms = 5.0, .frame_ms = 6.0, .batches = 7});
  stats.set_first_frame_ms(120.25);
  const std::string line = stats.json_line("software");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // rfind with position 0 can match only at the start, so this tests a prefix and fixes the order
  // of the leading keys.
  EXPECT_EQ(line.rfind("{\"frame_stats\":true,\"renderer\":\"software\",\"frames\":3,", 0), 0u) << line;
  nlohmann::json j = nlohmann::json::parse(line);
  EXPECT_EQ(j["first_frame_ms"], 120.25);
  EXPECT_EQ(j["present_ms"]["p50"], 5.0);
  EXPECT_EQ(j["present_ms"]["max"], 9.0);
  EXPECT_EQ(j["frame_ms"]["p95"], 9.8);
  // Sorted, the batches are 4, 7 and 12; rank 1.5 rounds up to 2, giving 7.
  EXPECT_EQ(j["batches"]["p50"], 7.0);
  EXPECT_EQ(j["batches"]["max"], 12.0);
  for (const char* part : {"update_ms", "draw_ms", "present_ms", "frame_ms", "batches"})
    for (const char* q : {"p50", "p95", "max"}) EXPECT_TRUE(j[part].contains(q)) << part << " " << q;
}

TEST(FrameStats, TheAppRecordsEveryFrameOnceAsked) {
  AppDesc d;
  d.flags.headless = true;
  App app(d);
  ASSERT_TRUE(app.init());
  app.run(5);
  // Frames run before recording was requested are not counted.
  EXPECT_EQ(app.frame_stats().frames(), 0u);
  app.record_frame_stats(10);
  app.run(10);
  EXPECT_EQ(app.frame_stats().frames(), 10u);
  EXPECT_GT(app.frame_stats().first_frame_ms(), 0.0);
  EXPECT_GE(app.frame_stats().frame().max, app.frame_stats().update().max);
}

}  // namespace
}  // namespace umbra
