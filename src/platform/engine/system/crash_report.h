#pragma once

namespace kestrum {

/// From then on a crash (a segmentation fault, a bus error, an illegal instruction, a floating-point trap or an
/// abort) writes its signal and the stack of the thread that crashed to standard error, and then ends the process as
/// the signal would have, core dump included. A second call changes nothing. Only what is safe in a signal handler
/// runs; on the calling thread it runs on a stack of its own, so that an overflow of that thread's stack is reported
/// too. Does nothing in an address-sanitized build, whose own report says more.
void reportCrashes();

} // namespace kestrum
