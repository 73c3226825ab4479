#pragma once
// The "shown" mark of the start-up benchmarks, the same in the program and in
// its floor: after the first paint of the first window has been handled it
// writes "shown" on standard output, then calls Then (by default: quit).

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

class ShownMarker : public QObject {
public:
    explicit ShownMarker(std::function<void()> Then = [] { QCoreApplication::quit(); })
        : then_(std::move(Then))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!done_ && Event->type() == QEvent::Paint && Watched->isWidgetType() &&
            static_cast<QWidget*>(Watched)->isWindow()) {
            done_ = true;
            // Queued: runs after this paint event has been handled.
            QTimer::singleShot(0, [this] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                then_();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
    bool done_ = false;
};

// The process's peak resident memory (VmHWM) in KiB; 0 when unknown.
inline long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}
