#pragma once
// TMessageWindow: a hidden window on the Qt event loop. Posted messages reach
// its window procedure from the event loop, one at a time, on the thread that
// created it, after the handler that posted them has returned. A message still
// queued when the window is destroyed is dropped. Timers of the window send it
// WM_TIMER messages the same way, and stop when it is destroyed.

#include <cstdint>
#include <functional>

// One window message: the number and its two parameters, as posted.
struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// A timer's message: WParam the timer's id, LParam 0.
constexpr unsigned WM_TIMER = 0x113;

using TWndMethod = std::function<void(TMessage& Message)>;

// Default handling of a message nobody wants: it is answered with 0.
void DefWindowProc(TMessage& Message);

// Notice parameters of the socket and lookup messages: the event code in the
// low 16 bits, the error code above them.
inline std::intptr_t MakeNoticeParam(int Event, int Error)
{
    return static_cast<std::intptr_t>(Event & 0xFFFF) | (static_cast<std::intptr_t>(Error) << 16);
}
inline int NoticeEvent(std::intptr_t LParam) { return static_cast<int>(LParam & 0xFFFF); }
inline int NoticeError(std::intptr_t LParam) { return static_cast<int>(LParam >> 16); }

class TMessageWindow {
public:
    explicit TMessageWindow(TWndMethod WndProc);
    // May be called from inside its own window procedure.
    ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    // Queues the message; it is handled later from the event loop.
    void Post(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam);
    // Hands the message to the window procedure at once and returns its result.
    std::intptr_t Send(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam);
    // Starts timer Id, or starts it over when it runs: WM_TIMER with WParam Id
    // every Elapse milliseconds, from the event loop, until KillTimer.
    void SetTimer(std::uintptr_t Id, unsigned Elapse);
    // Stops timer Id; a WM_TIMER of it that is due but not handled yet is dropped.
    void KillTimer(std::uintptr_t Id);

private:
    class Receiver;
    Receiver* receiver_;
    TWndMethod wndProc_;
};
