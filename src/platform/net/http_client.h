#pragma once

#include <map>
#include <memory>

#include "platform/net/http_message.h"

namespace net {

/// Runs HTTP(S) transfers on a thread of its own, always verifying certificates. No call blocks, and callbacks run
/// only inside `poll`. Use one client from one thread.
class HttpClient {
public:
    using TransferId = std::uint64_t;
    using OnDone = std::function<void(HttpResponse)>;

    HttpClient();
    /// Aborts what is still under way, without callbacks.
    ~HttpClient();

    /// The certificates that later requests trust, as a PEM file. Empty for those of the system.
    void setCaFile(std::string path);

    /// Starts a transfer. Every failure, a refused URL included, is reported to `onDone`.
    TransferId send(HttpRequest request, OnDone onDone);

    /// Ends a transfer without any further callback. Harmless once it is done.
    void abort(TransferId id);

    /// Hands over the chunks and results that have arrived. Callbacks may send and abort.
    void poll();

    /// No transfer is waiting for its `onDone`.
    bool isIdle() const;

private:
    class Worker;
    struct Pending {
        std::function<bool(std::string_view)> onChunk;
        OnDone onDone;
    };

    void deliverChunk(TransferId id, std::string_view chunk);
    std::shared_ptr<Pending> takePending(TransferId id);

    std::string caFile_;
    TransferId lastId_ = 0;
    std::map<TransferId, std::shared_ptr<Pending>> pending_;
    std::unique_ptr<Worker> worker_;
};

} // namespace net
