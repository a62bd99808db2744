/*
 * Formats printf-style messages and passes each one to the installed sink, or to stderr when no
 * sink is set.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace umbra {
namespace {

std::mutex g_log_mutex;
LogSink g_sink;

void emit(bool warning, const char* fmt, va_list args) {
  char buffer[2048];
  // Text beyond 2047 characters is cut off; the result is still terminated.
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  // Held while the sink runs, so a sink must not log or replace itself.
  std::lock_guard lock(g_log_mutex);
  if (g_sink) {
    g_sink(warning, buffer);
    return;
  }
  std::fprintf(stderr, "%s%s\n", warning ? "WARNING: " : "", buffer);
}

}  // namespace

void log_line(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  emit(false, fmt, args);
  va_end(args);
}

void log_warning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  emit(true, fmt, args);
  va_end(args);
}

void set_log_sink(LogSink sink) {
  std::lock_guard lock(g_log_mutex);
  g_sink = std::move(sink);
}

}  // namespace umbra
