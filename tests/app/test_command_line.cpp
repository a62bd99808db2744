#include <gtest/gtest.h>

#include "app/command_line.h"

using namespace umbra;

TEST(CommandLine, ReadsEveryOption) {
  auto r = parse_command_line({"--headless", "--frames", "600", "--seed", "7", "--size", "720x1280", "--mobile",
                               "--portrait", "--scene", "engine", "--screenshot", "shot.png"});
  ASSERT_EQ(r.error, "");
  const CommandLine& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 600);
  EXPECT_TRUE(o.has_seed);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_TRUE(o.mobile);
  EXPECT_TRUE(o.portrait);
  EXPECT_EQ(o.scene, "engine");
  EXPECT_EQ(o.screenshot, "shot.png");
}

TEST(CommandLine, RejectsBadValues) {
  struct Case {
    std::vector<std::string> args;
    std::string error_part;
  };
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "whole number"},
      {{"--frames", "-3"}, "whole number"},
      {{"--seed", "1.5"}, "whole number"},
      {{"--size", "1280"}, "WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "WIDTHxHEIGHT"},
      {{"--bogus"}, "unknown option --bogus"},
      // An empty value is a mistake, not the option left out.
      {{"--scene", ""}, "unknown scene ''"},
      {{"--screenshot", ""}, "needs a file name"},
      {{"--headless", "--scene", "", "--frames", "5"}, "unknown scene ''"},
  };
  for (const Case& c : cases) {
    auto r = parse_command_line(c.args);
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.args[0] << ": " << r.error;
  }
}
