/*
 * Runs Check from a timer and on window activation, so that a changed file, or a reload still
 * pending, makes the data module read its lists again.
 */
#include "app/StoreFollower.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "db/StoreWatch.h"

#include <QEvent>
#include <QWidget>

#include <exception>

TStoreFollower::TStoreFollower(QWidget* Window, TDM* Data)
    : QObject(nullptr), data_(Data), watch_(std::make_unique<TStoreWatch>(Data->TvBroadcastItems()->DataSource))
{
    // The first check takes the version the lists were read at.
    watch_->Changed();
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_.start();
    Window->installEventFilter(this);
}

TStoreFollower::~TStoreFollower() = default;

void TStoreFollower::Check()
{
    const bool changed = watch_->Changed();
    // A failed reload is carried over by pending_, even when Changed has nothing new to report.
    if (!changed && !pending_)
        return;
    try {
        // Reload can fail by returning false or by throwing; both leave pending_ true.
        pending_ = !data_->Reload();
    } catch (const std::exception&) {
        pending_ = true;
    }
}

void TStoreFollower::SetTimerRunning(bool Running)
{
    if (Running)
        timer_.start();
    else
        timer_.stop();
}

bool TStoreFollower::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::WindowActivate)
        Check();
    // The event is passed on, so the window still handles its own activation.
    return QObject::eventFilter(Watched, Event);
}
