/*
 * Runs libcurl on a worker thread and exchanges orders and news with it through queues under one
 * mutex. `send` queues an order, the worker loop adds it to the multi handle, drives it and queues
 * chunks and results, and `poll` passes those to the callbacks on the caller's thread. The table
 * of pending transfers belongs to the caller's side and decides what is still wanted: once an
 * entry is taken out, late news for it is dropped. The worker starts with the first `send`.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "core/errors.h"
#include "platform/net/curl_transfer.h"

namespace net {

/// Owns everything of libcurl: name look-ups, handshakes and loading certificates can each take many frames.
class HttpClient::Worker {
public:
    struct Order {
        TransferId id;
        HttpRequest request;
        // Copied into the order, so a later `setCaFile` leaves requests already sent alone.
        std::string caFile;
        bool streamed;
    };

    /// A chunk of a streamed body, or the end of a transfer.
    struct News {
        TransferId id = 0;
        bool done = false;
        HttpResponse response;
    };

    Worker() : multi_(openMulti()), thread_([this] { run(); }) {}

    ~Worker() {
        post([&] { stopping_ = true; });
        // After the join nothing else touches the multi handle, so the remaining transfers can be
        // detached from it before it is cleaned up.
        thread_.join();
        while (!running_.empty()) remove(running_.begin()->first);
        curl_multi_cleanup(multi_);
    }

    void start(Order order) {
        post([&] { orders_.push_back(std::move(order)); });
    }

    void abort(TransferId id) {
        post([&] { aborts_.push_back(id); });
    }

    std::size_t newsCount() {
        const std::scoped_lock lock(mutex_);
        return news_.size();
    }

    bool takeNews(News& news) {
        const std::scoped_lock lock(mutex_);
        if (news_.empty()) return false;
        news = std::move(news_.front());
        news_.pop_front();
        return true;
    }

private:
    struct Running {
        // Held by pointer because libcurl keeps the object's address for its callbacks.
        std::unique_ptr<CurlTransfer> transfer;
        bool streamed;
    };

    // Only an upper bound: network activity, libcurl's own timers and `post` end the wait sooner.
    static constexpr int idleWaitMillis = 10'000;

    static CURLM* openMulti() {
        // A static, so that the global set-up runs once per process however many clients there
        // are.
        static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
        CURLM* multi = initialised == CURLE_OK ? curl_multi_init() : nullptr;
        if (!multi) throw InvalidOperationException("Could not start the HTTP client");
        return multi;
    }

    void post(const std::function<void()>& change) {
        const std::scoped_lock lock(mutex_);
        change();
        // A wake-up sent while the worker is not waiting makes its next wait return at once, so a
        // change posted just after `takeOrders` is not slept over.
        curl_multi_wakeup(multi_);
    }

    void report(News news) {
        const std::scoped_lock lock(mutex_);
        news_.push_back(std::move(news));
    }

    void run() {
        while (takeOrders()) {
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            // Chunks go before results, so that the last bytes of a streamed body are queued ahead
            // of its end.
            reportChunks();
            reportFinished();
            curl_multi_poll(multi_, nullptr, 0, idleWaitMillis, nullptr);
        }
    }

    bool takeOrders() {
        std::unique_lock lock(mutex_);
        if (stopping_) return false;
        // The queues are swapped out so that the lock is free during the slow work below, and
        // `send` is not held up by it.
        auto orders = std::exchange(orders_, {});
        const auto aborts = std::exchange(aborts_, {});
        lock.unlock();

        // Starts come before aborts: if transfer 7 was sent and aborted within one round, it is
        // added and then removed. The other way round it would keep running.
        for (Order& order : orders) add(std::move(order));
        for (const TransferId id : aborts) remove(id);
        return true;
    }

    void add(Order order) {
        auto transfer = std::make_unique<CurlTransfer>(std::move(order.request), order.caFile);
        if (transfer->isRefused() || curl_multi_add_handle(multi_, transfer->handle()) != CURLM_OK) {
            // The general code given here shows only if the transfer has no reason of its own.
            report({order.id, true, transfer->finish(CURLE_FAILED_INIT)});
            return;
        }
        running_.emplace(order.id, Running{std::move(transfer), order.streamed});
    }

    void remove(TransferId id) {
        const auto found = running_.find(id);
        // An abort may cross with the end of its transfer, so an unknown id is normal.
        if (found == running_.end()) return;
        curl_multi_remove_handle(multi_, found->second.transfer->handle());
        running_.erase(found);
    }

    void reportChunks() {
        for (const auto& [id, running] : running_) {
            // A body that is not streamed stays in its transfer until `finish` returns it whole.
            if (!running.streamed) continue;
            News chunk{id, false, {}};
            chunk.response.body = running.transfer->takeBody();
            if (!chunk.response.body.empty()) report(std::move(chunk));
        }
    }

    void reportFinished() {
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            // The search cannot miss, as `add` and `remove` keep the multi handle and `running_`
            // in step.
            const auto& [id, running] = *std::ranges::find_if(
                running_, [&](const auto& entry) { return entry.second.transfer->handle() == message->easy_handle; });
            // The result is read before `remove`, since the message does not outlive its handle's
            // place in the multi handle.
            report({id, true, running.transfer->finish(message->data.result)});
            remove(id);
        }
    }

    CURLM* multi_;
    std::map<TransferId, Running> running_;

    // Guards the queues and `stopping_`. The multi handle and `running_` belong to the worker
    // thread until it is joined; only the wake-up reaches the handle from outside.
    std::mutex mutex_;
    std::vector<Order> orders_;
    std::vector<TransferId> aborts_;
    std::deque<News> news_;
    bool stopping_ = false;

    // Declared last, so that everything `run` uses exists before the thread starts.
    std::thread thread_;
};

HttpClient::HttpClient() = default;
// Defined here because destroying the worker needs its complete type.
HttpClient::~HttpClient() = default;

void HttpClient::setCaFile(std::string path) { caFile_ = std::move(path); }

HttpClient::TransferId HttpClient::send(HttpRequest request, OnDone onDone) {
    if (!worker_) worker_ = std::make_unique<Worker>();
    const TransferId id = ++lastId_;
    // The callbacks stay on this thread, so that what they capture is never released on the worker's.
    auto onChunk = std::exchange(request.onChunk, nullptr);
    worker_->start({id, std::move(request), caFile_, onChunk != nullptr});
    // Adding the entry after the start loses nothing, as news is read only by `poll` on this same
    // thread.
    pending_.emplace(id, std::make_shared<Pending>(Pending{std::move(onChunk), std::move(onDone)}));
    return id;
}

void HttpClient::abort(TransferId id) {
    if (takePending(id)) worker_->abort(id);
}

void HttpClient::poll() {
    if (!worker_) return;
    // Only what has arrived by now: a fast download must not hold the frame.
    Worker::News news;
    for (auto left = worker_->newsCount(); left > 0 && worker_->takeNews(news); --left) {
        // The entry is taken out before `onDone` runs, so inside the callback the transfer already
        // counts as done.
        if (!news.done)
            deliverChunk(news.id, news.response.body);
        else if (const auto pending = takePending(news.id))
            pending->onDone(std::move(news.response));
    }
}

bool HttpClient::isIdle() const { return pending_.empty(); }

std::shared_ptr<HttpClient::Pending> HttpClient::takePending(TransferId id) {
    auto entry = pending_.extract(id);
    return entry ? std::move(entry.mapped()) : nullptr;
}

void HttpClient::deliverChunk(TransferId id, std::string_view chunk) {
    const auto found = pending_.find(id);
    if (found == pending_.end()) return;
    // A reference of its own keeps the callbacks alive if `onChunk` aborts this very transfer and
    // so erases the entry.
    const auto pending = found->second;
    // True lets the transfer go on. After false it is ended here and `onDone` hears of it, unless
    // the callback has already aborted it, in which case nothing more is reported.
    if (pending->onChunk(chunk) || !takePending(id)) return;

    worker_->abort(id);
    HttpResponse aborted;
    aborted.isNetworkError = true;
    aborted.error = "Request aborted";
    pending->onDone(std::move(aborted));
}

} // namespace net
