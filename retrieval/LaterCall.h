#pragma once
// TLaterCall: runs one handler from the event loop after the caller has
// returned, so that a retriever's outcome never arrives inside its Start.

#include <cstdint>
#include <functional>
#include <memory>

class TMessageWindow;

class TLaterCall {
public:
    explicit TLaterCall(std::function<void()> Handler);
    // A call still queued is dropped.
    ~TLaterCall();
    TLaterCall(const TLaterCall&) = delete;
    TLaterCall& operator=(const TLaterCall&) = delete;

    // Queues one run of the handler; a run queued before is dropped.
    void Post();
    // Drops the queued run, if any.
    void Cancel();
    bool Pending() const { return pending_ != 0; }

private:
    std::function<void()> handler_;
    std::unique_ptr<TMessageWindow> window_;
    std::uintptr_t generation_ = 0;
    std::uintptr_t pending_ = 0;  // generation of the queued run; 0 when none
};
