#pragma once

#include <functional>

#include "core/lifetime/disposable_interface.h"

/// Disposes of objects, in order, on one background thread that starts at first use and never delays exit.
namespace qel::lib::DisposalQueue {

/// Does not wake the thread; the next `Pulse` does.
void Enqueue(DisposablePtr item);

void Pulse();

/// `hook` runs once, on the thread that first uses the queue, to arrange for a `Pulse` in every frame.
void setOnFirstUse(std::function<void()> hook);

} // namespace qel::lib::DisposalQueue
