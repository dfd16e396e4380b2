#pragma once

#include <vector>

#include "platform/engine/content/resources.h"
#include "toolkit/base.h"

namespace vrk {

/// Loading work of any kind.
class IAsyncOperation {
public:
    virtual ~IAsyncOperation() = default;

    virtual int priority() const = 0;
    virtual void setPriority(int priority) = 0;
    /// 0..1.
    virtual float progress() const = 0;
    virtual bool isDone() const = 0;
    /// What a routine yields to wait until the work is done.
    virtual Routine yieldInstruction() const = 0;
};

using AsyncOperationPtr = std::shared_ptr<IAsyncOperation>;

class IResourceRequest : public IAsyncOperation {
public:
    /// Null until done, and when nothing was loaded.
    virtual Handle<Object> asset() const = 0;
};

class WrappedAsyncOperation final : public IAsyncOperation {
public:
    explicit WrappedAsyncOperation(std::shared_ptr<AsyncOperation> op) : op_(std::move(op)) {}

    int priority() const override { return op_->priority; }
    void setPriority(int priority) override { op_->priority = priority; }
    float progress() const override { return op_->isDone() ? 1 : op_->progress(); }
    bool isDone() const override { return op_->isDone(); }
    Routine yieldInstruction() const override { return op_; }

private:
    std::shared_ptr<AsyncOperation> op_;
};

class WrappedResourceRequest final : public IResourceRequest {
public:
    explicit WrappedResourceRequest(std::shared_ptr<ResourceRequest> request) : request_(std::move(request)) {}

    Handle<Object> asset() const override { return request_->asset; }
    int priority() const override { return request_->priority; }
    void setPriority(int priority) override { request_->priority = priority; }
    float progress() const override { return request_->progress(); }
    bool isDone() const override { return request_->isDone(); }
    Routine yieldInstruction() const override { return request_; }

private:
    std::shared_ptr<ResourceRequest> request_;
};

/// Done from the start.
class ASyncOperationFake final : public IAsyncOperation {
public:
    static const AsyncOperationPtr& instance();

    int priority() const override { return 0; }
    void setPriority(int) override {}
    float progress() const override { return 1; }
    bool isDone() const override { return true; }
    Routine yieldInstruction() const override { return {}; }
};

/// Several operations as one.
class JoinedAsyncOperation final : public IAsyncOperation {
public:
    explicit JoinedAsyncOperation(std::vector<AsyncOperationPtr> operations);

    /// That of the first, or 0.
    int priority() const override;
    void setPriority(int priority) override;
    /// The mean; not a number when there are none.
    float progress() const override;
    bool isDone() const override;
    /// Always the same sequence, which waits for each in turn.
    Routine yieldInstruction() const override { return yieldInstruction_; }

private:
    std::vector<AsyncOperationPtr> operations_;
    Routine yieldInstruction_;
};

namespace IAsyncOperationExts {

AsyncOperationPtr join(std::vector<AsyncOperationPtr> operations);

} // namespace IAsyncOperationExts
} // namespace vrk
