#include "platform/async/MessageWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>

#include <map>

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(unsigned msg, std::uintptr_t w, std::intptr_t l) : QEvent(kMessageEvent), msg_(msg), w_(w), l_(l) {}
    unsigned msg_;
    std::uintptr_t w_;
    std::intptr_t l_;
};

}  // namespace

void DefWindowProc(TMessage& Message)
{
    Message.Result = 0;
}

// The QObject that stands for the window in Qt's queue. Qt drops the events
// still queued for it when it is deleted, which is what keeps a late message
// away from a freed owner.
class TMessageWindow::Receiver : public QObject {
public:
    explicit Receiver(TMessageWindow* window) : window_(window) {}

    bool event(QEvent* e) override
    {
        if (e->type() != kMessageEvent)
            return QObject::event(e);
        const auto* m = static_cast<MessageEvent*>(e);
        // The procedure may destroy the window and this receiver with it:
        // nothing of either is touched after the call.
        window_->Send(m->msg_, m->w_, m->l_);
        return true;
    }

    void setWindowTimer(std::uintptr_t id, unsigned elapse)
    {
        killWindowTimer(id);
        timers_[id] = startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
    }

    void killWindowTimer(std::uintptr_t id)
    {
        const auto it = timers_.find(id);
        if (it == timers_.end())
            return;
        QObject::killTimer(it->second);
        timers_.erase(it);
    }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        for (const auto& [id, timer] : timers_)
            if (timer == e->timerId()) {
                // As above: the procedure may destroy the window.
                window_->Send(WM_TIMER, id, 0);
                return;
            }
    }

private:
    TMessageWindow* window_;
    std::map<std::uintptr_t, int> timers_;  // id -> Qt's timer id
};

TMessageWindow::TMessageWindow(TWndMethod WndProc) : receiver_(new Receiver(this)), wndProc_(std::move(WndProc)) {}

TMessageWindow::~TMessageWindow()
{
    // Deleting a QObject from inside its own event() is safe on its own thread:
    // Qt touches neither the receiver nor the event's target after delivery.
    delete receiver_;
}

void TMessageWindow::Post(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam)
{
    QCoreApplication::postEvent(receiver_, new MessageEvent(Msg, WParam, LParam));
}

std::intptr_t TMessageWindow::Send(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    // A copy, so that the procedure may free this window while it runs.
    const TWndMethod proc = wndProc_;
    if (proc)
        proc(message);
    else
        DefWindowProc(message);
    return message.Result;
}

void TMessageWindow::SetTimer(std::uintptr_t Id, unsigned Elapse)
{
    receiver_->setWindowTimer(Id, Elapse);
}

void TMessageWindow::KillTimer(std::uintptr_t Id)
{
    receiver_->killWindowTimer(Id);
}
