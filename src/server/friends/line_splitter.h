#pragma once

#include <span>
#include <string>
#include <string_view>

#include "server/base.h"

namespace server {

/// Cuts a byte stream into lines ended by a line feed. A line must stay under `maxLineBytes` without its line feed;
/// the splitter never holds more than that.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    /// Calls `onLine` with each line completed by `bytes`, in order; false, after the complete lines, once a line has
    /// reached the limit. Nothing more may be fed then.
    template <class OnLine>
    bool feed(std::span<const std::uint8_t> bytes, OnLine&& onLine) {
        std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            if (pending_.size() + end >= maxLineBytes_) return false;
            if (pending_.empty()) {
                onLine(rest.substr(0, end));
            } else {
                pending_.append(rest.substr(0, end));
                const std::string line = std::move(pending_);
                pending_.clear();
                onLine(std::string_view(line));
            }
        }
        if (pending_.size() + rest.size() >= maxLineBytes_) return false;
        pending_.append(rest);
        return true;
    }

    /// Bytes of a line not yet ended.
    std::size_t pendingBytes() const { return pending_.size(); }

private:
    std::size_t maxLineBytes_;
    std::string pending_;
};

} // namespace server
