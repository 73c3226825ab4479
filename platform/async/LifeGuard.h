#pragma once
// TLifeGuard: lets code that raises an event find out afterwards whether the
// handler freed the object it is running in, so that it touches nothing more.

#include <memory>

class TLifeGuard {
public:
    using Token = std::weak_ptr<const char>;
    // A token that expires when this guard (and so its owner) is destroyed.
    Token Watch() const { return alive_; }

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};
