#include "core/pools/disposal_queue.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/pools/disposable.h"

namespace qel::lib::DisposalQueue {
namespace {

struct Queue {
    std::mutex queueLock;
    std::condition_variable wake;
    std::vector<DisposablePtr> enqueue;
    std::function<void()> onFirstUse;
    bool started = false;
};

Queue& queue() {
    static auto* const instance = new Queue;
    return *instance;
}

[[noreturn]] void work(Queue& shared) {
    std::vector<DisposablePtr> batch;
    for (;;) {
        {
            std::unique_lock lock(shared.queueLock);
            shared.wake.wait(lock, [&] { return !shared.enqueue.empty(); });
            batch.swap(shared.enqueue);
        }
        for (const auto& item : batch) {
            if (item) detail::disposeAndLogErrors(*item);
        }
        batch.clear();
    }
}

Queue& runningQueue() {
    Queue& shared = queue();
    std::unique_lock lock(shared.queueLock);
    if (std::exchange(shared.started, true)) return shared;
    std::thread(work, std::ref(shared)).detach();
    const auto hook = std::exchange(shared.onFirstUse, nullptr);
    lock.unlock();
    if (hook) hook();
    return shared;
}

} // namespace

void Enqueue(DisposablePtr item) {
    Queue& shared = runningQueue();
    const std::lock_guard lock(shared.queueLock);
    shared.enqueue.push_back(std::move(item));
}

void Pulse() { runningQueue().wake.notify_one(); }

void setOnFirstUse(std::function<void()> hook) {
    const std::lock_guard lock(queue().queueLock);
    queue().onFirstUse = std::move(hook);
}

} // namespace qel::lib::DisposalQueue
