#include "app/launcher.h"

#include <cstdio>

namespace umbra {

int run_launcher(int argc, char** argv) {
  std::printf("umbrakin %s\n", UMBRAKIN_VERSION);
  return 0;
}

}  // namespace umbra
