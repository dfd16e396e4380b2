#pragma once

namespace kestrum {

void registerAudioTypes();

} // namespace kestrum
