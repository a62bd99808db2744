/*
 * Tells whether a track is listed for a context or boss, by exact match; an empty list matches
 * nothing.
 */
#include "game/audio/track.h"

#include <algorithm>

namespace umbra {

bool Track::for_context(std::string_view context) const {
  return std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

bool Track::for_boss(std::string_view boss) const {
  return std::find(bosses.begin(), bosses.end(), boss) != bosses.end();
}

}  // namespace umbra
