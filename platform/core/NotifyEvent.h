#pragma once
// Event types: a bound handler (object plus member function, or any callable),
// called only when set, with the sender first.

#include <functional>

class TObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls Event with Args when it is set.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}
