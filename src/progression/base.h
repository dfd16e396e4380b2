#pragma once

#include "records/base.h"
#include "toolkit/base.h"

// Progression shares the client's namespace and sees every layer below it. Names that two of them have (`Duration`,
// `Percentage`, `Input`, `Log`) are qualified.
namespace game {
using namespace detrix;
using namespace kestrum;
using namespace vrk;
} // namespace game
