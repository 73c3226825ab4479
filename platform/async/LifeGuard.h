#pragma once
// TLifeGuard: lets code that raises an event find out afterwards whether the
// handler freed the object it is running in, so that it touches nothing more.

#include <memory>
#include <utility>

class TLifeGuard {
public:
    using Token = std::weak_ptr<const char>;
    // A token that expires when this guard (and so its owner) is destroyed.
    Token Watch() const { return alive_; }

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

// Calls Event, when set, through a copy of it: the handler may then free the
// object that holds Event (and so Event itself) while it runs.
template <class Event, class... Args>
void FireFromCopy(const Event& event, Args&&... args)
{
    if (event) {
        const Event handler = event;
        handler(std::forward<Args>(args)...);
    }
}
