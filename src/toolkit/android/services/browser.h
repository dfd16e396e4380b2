#pragma once

#include "toolkit/base.h"

namespace vrk::Browser {

/// Shows the address in the system's browser: on the phone by a view intent through the phone runtime, elsewhere by
/// the desktop's opener. The address goes on as one value, never through a shell, so addresses that the server sends
/// are safe to pass. False, with a warning, for a text that is no link (`Application::isOpenableURL`) and for a phone
/// that has nothing to show it with.
bool open(const std::string& address);

} // namespace vrk::Browser
