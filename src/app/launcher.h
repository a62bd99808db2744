// Program entry: parses the command line, builds the app and its first screen.
#pragma once

namespace umbra {

int run_launcher(int argc, char** argv);

}  // namespace umbra
