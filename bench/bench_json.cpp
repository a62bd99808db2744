// Reading a stored file of one wide object: a music-key cache of 20 000
// songs and a 3 MB profile of a quarter-million members (the largest the
// 4 MB limit lets through). Target: linear in the members, under 100 ms for
// the cache, so a large library never stalls the start.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/json_file.h"

namespace {

using namespace umbra;

std::string wide_object(int members) {
  std::string text = "{";
  for (int i = 0; i < members; ++i) {
    if (i) text += ',';
    text += "\"user/Artist " + std::to_string(i) + " - A Song Title.mp3\":{\"root\":" + std::to_string(i % 12) +
            ",\"mode\":\"major\"}";
  }
  return text + "}";
}

void BM_ParseWideObject(benchmark::State& state) {
  std::string text = wide_object(int(state.range(0)));
  for (auto _ : state) {
    auto v = parse_json(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseWideObject)->Arg(20000)->Arg(250000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
