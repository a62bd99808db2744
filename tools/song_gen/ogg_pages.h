// Ogg streams carry a serial number that encoders pick at random; the
// generator gives every song a fixed one so the same build writes the same
// bytes.
#pragma once

#include <cstdint>
#include <string>

namespace song {

// Rewrites the serial number of every page of the Ogg file (and each page's
// checksum). False when the file can't be read or isn't a plain Ogg stream.
bool set_ogg_serial(const std::string& path, uint32_t serial);

}  // namespace song
