// The engine proof scene (`--scene engine`): antialiased shapes, strokes, a
// concave fill, outlined text, a gradient-textured quad with corner colours,
// opacity and a slowly drifting camera. Deterministic: it depends only on the
// time it has run, so screenshots after N frames are repeatable.
#pragma once

#include <memory>

#include "platform/node.h"

namespace umbra {

std::unique_ptr<Node> make_engine_scene();

}  // namespace umbra
