#include "retrieval/LaterCall.h"

#include "platform/async/MessageWindow.h"

namespace {

constexpr unsigned kRunMessage = 1;

}  // namespace

TLaterCall::TLaterCall(std::function<void()> Handler)
    : handler_(std::move(Handler)),
      window_(std::make_unique<TMessageWindow>([this](TMessage& m) {
          // Only the run queued last counts; the handler may free this object.
          if (m.Msg != kRunMessage || m.WParam != pending_)
              return;
          pending_ = 0;
          const std::function<void()> handler = handler_;
          handler();
      }))
{
}

TLaterCall::~TLaterCall() = default;

void TLaterCall::Post()
{
    // Never 0, which stands for "nothing queued".
    if (++generation_ == 0)
        ++generation_;
    pending_ = generation_;
    window_->Post(kRunMessage, pending_, 0);
}

void TLaterCall::Cancel()
{
    pending_ = 0;
}
