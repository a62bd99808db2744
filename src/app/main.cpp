/*
 * Passes the arguments to the launcher; its result becomes the exit code.
 */
#include "app/launcher.h"

int main(int argc, char** argv) { return umbra::run_launcher(argc, argv); }
