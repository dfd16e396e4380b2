#pragma once

#include <string_view>

namespace support::slow_disk {

/// The file whose writes and renames are slowed, and the temporaries beside it whose names begin with it; empty while
/// none is. Each way of slowing the disk defines these once.
std::string_view slowedPath();
/// Holds up one write or rename of that file as a busy disk would.
void wait();

} // namespace support::slow_disk
