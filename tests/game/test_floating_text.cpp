/*
 * Tests floating text in two ways. A scene tree steps it until a NodeRef reports it gone, and a
 * standalone instance has its clock `t` set by hand to sample opacity, size and the recorded draw
 * call.
 */
#include <gtest/gtest.h>

#include "game/entities/floating_text.h"
#include "platform/recording_canvas.h"

using namespace umbra;

TEST(FloatingText, LargeNumbersLiveLongerAndPopIn) {
  struct Case {
    int size;
    float life;
    float first_font;
  };
  // Size 30 starts enlarged at 30 * 1.35 = 40.5, size 20 starts without a pop, and size 4 is
  // raised to the minimum of 8.
  for (Case c : {Case{30, 0.9f, 40.5f}, Case{20, 0.6f, 20.0f}, Case{4, 0.6f, 8.0f}}) {
    SceneTree tree;
    NodeRef<FloatingText> t(tree.root()->add<FloatingText>("12", Color::white(), c.size));
    t->position = {100, 100};
    EXPECT_FLOAT_EQ(t->font_size(), c.first_font) << c.size;
    // Adding 0.5 rounds to the nearest frame, so 0.9 s gives 90. Stopping two frames short and
    // then stepping three keeps float drift from deciding the result.
    int frames = int(c.life / 0.01f + 0.5f);
    for (int i = 0; i < frames - 2; ++i) tree.process(0.01f);
    ASSERT_TRUE(t) << c.size;
    EXPECT_NEAR(t->position.y, 100.0f - 45.0f * 0.01f * float(frames - 2), 1e-3f) << "rises 45 a second";
    EXPECT_FLOAT_EQ(t->font_size(), std::max(8.0f, float(c.size))) << "the pop is over";
    for (int i = 0; i < 3; ++i) tree.process(0.01f);
    EXPECT_FALSE(t) << c.size;
  }
}

TEST(FloatingText, FadesLinearlyWithAnOutlineOfTheSameOpacity) {
  FloatingText t("-3", Color{1.0f, 0.25f, 0.3f}, 30);
  t.t = 0.45f;
  EXPECT_NEAR(t.opacity(), 0.5f, 1e-5f);
  t.t = 0.06f;
  EXPECT_NEAR(t.font_size(), 30.0f * (1.0f + 0.35f * 0.5f), 1e-3f);
  t.t = 0.45f;
  RecordingCanvas c;
  t.draw(c);
  const DrawCall* text = c.first(DrawKind::Text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "-3");
  EXPECT_NEAR(text->text_style.color.a, 0.5f, 1e-5f);
  EXPECT_NEAR(text->text_style.outline_color.a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(text->text_style.outline, 5.0f);
  EXPECT_EQ(text->text_style.align, HAlign::Center);
}
