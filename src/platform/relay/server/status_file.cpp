/*
 * Carries status text from the caller's thread to a writer thread through a single pending slot,
 * then onto disk by renaming a finished temporary file. The mutex guards the slot and its flags,
 * and one condition variable serves both directions: it wakes the writer for new text and `drain`
 * when a write ends.
 */
#include "platform/relay/server/status_file.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/relay/base.h"

namespace corvex {
namespace {

/// Replaces `path` whole with `text`; gives why it could not, or nothing. The text goes to a new file of a name of its
/// own beside it (never one planted there beforehand), then takes the path's place.
std::string writeWhole(const std::filesystem::path& path, const std::string& text) {
    std::string written = path.string() + ".XXXXXX";
    const int file = ::mkstemp(written.data());
    // The temporary file shares the target's directory, so the rename stays within one file
    // system.
    if (file < 0)
        return format("Could not write the status file beside '{0}': {1}.", path.string(), std::strerror(errno));
    // `mkstemp` creates the file for its owner alone; this lets other users' tools read it.
    bool whole = ::fchmod(file, 0644) == 0;
    for (std::size_t done = 0; whole && done < text.size();) {
        const ssize_t count = ::write(file, text.data() + done, text.size() - done);
        whole = count > 0 || (count < 0 && errno == EINTR);
        if (count > 0) done += std::size_t(count);
    }
    whole = ::close(file) == 0 && whole;
    std::error_code error;
    if (whole) std::filesystem::rename(written, path, error);
    if (!whole || error) {
        std::filesystem::remove(written, error);
        return format("Could not replace the status file '{0}'.", path.string());
    }
    return {};
}

} // namespace

StatusFile::StatusFile(std::filesystem::path path, std::function<std::string()> read, Clock::duration interval)
    : path_(std::move(path)),
      read_(std::move(read)),
      interval_(interval),
      writer_([this](const std::stop_token& stop) { run(stop); }) {}

// Draining comes before the stop; `writer_`, declared last, is then joined before the members it
// uses go.
StatusFile::~StatusFile() {
    drain();
    writer_.request_stop();
    wake_.notify_all();
}

void StatusFile::update(Clock::time_point now) {
    if (handedOnce_ && now - lastHanded_ < interval_) return;
    handedOnce_ = true;
    // Set even when the status proves unchanged, so `read_` too runs once an interval: after a
    // call at 0 s, one at 0.4 s returns early and one at 1 s reads.
    lastHanded_ = now;
    std::string status = read_();
    {
        const std::scoped_lock lock(mutex_);
        if (status == handed_ && !failed_) return;
    }
    hand(std::move(status));
}

void StatusFile::settle() {
    hand(read_());
    drain();
}

void StatusFile::drain() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !hasPending_ && !writing_; });
}

void StatusFile::hand(std::string status) {
    handed_ = status;
    {
        const std::scoped_lock lock(mutex_);
        pending_ = std::move(status);
        hasPending_ = true;
    }
    wake_.notify_all();
}

void StatusFile::run(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [this] { return hasPending_; });
        if (!hasPending_) return;
        const std::string status = std::move(pending_);
        hasPending_ = false;
        // Set under the same lock that clears `hasPending_`, so `drain` never sees both false
        // while a write is still due.
        writing_ = true;
        lock.unlock();
        write(status);
        lock.lock();
        writing_ = false;
        failed_ = !lastFault_.empty();
        wake_.notify_all();
    }
}

void StatusFile::write(const std::string& status) {
    if (status == written_ && lastFault_.empty()) return;
    const std::string fault = writeWhole(path_, status);
    if (!fault.empty() && fault != lastFault_) logLine(LogSeverity::Warn, fault);
    lastFault_ = fault;
    if (fault.empty()) written_ = status;
}

} // namespace corvex
