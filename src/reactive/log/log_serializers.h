#pragma once

#include "core/data/forward.h"
#include "reactive/log/log_entry.h"

namespace vrk::LogSerializers {

/// A level as its byte. Any byte reads as a level.
const ISerializedRW<LogLevel>& rw();
const ISerializedRW<Option<LogLevel>>& optRw();

/// The tags or extras of an entry.
const ISerializedRW<LogFields>& stringTupleArraySerializedRw();

} // namespace vrk::LogSerializers
