// Plain one-line log messages with the service's name in front
// ("Profile: profile.json is unreadable; starting fresh."). Two kinds only: a
// line and a warning. Any thread may log; lines are written whole.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace umbra {

void log_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void log_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Tests capture lines here; pass an empty function to restore stderr output.
using LogSink = std::function<void(bool warning, const std::string& line)>;
void set_log_sink(LogSink sink);

}  // namespace umbra
