#include "app/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

bool isInput(QEvent::Type Type)
{
    switch (Type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::DragEnter:
        return true;
    default:
        return false;
    }
}

}  // namespace

TAfterFirstPaint::TAfterFirstPaint(QWidget* Window, std::function<void()> Step)
    : window_(Window), step_(std::move(Step))
{
    // On the application: input goes to the window's children, not to it.
    QCoreApplication::instance()->installEventFilter(this);
}

TAfterFirstPaint::~TAfterFirstPaint() = default;

void TAfterFirstPaint::RunNow()
{
    if (done_)
        return;
    done_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    step_();
}

bool TAfterFirstPaint::eventFilter(QObject* Watched, QEvent* Event)
{
    if (done_ || !Watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(Watched);
    if (widget->window() != window_)
        return false;
    if (Event->type() == QEvent::Paint && !queued_) {
        // Queued twice: the paint reaches the screen once its event has been
        // handled, and what was queued meanwhile (accessibility notices, a
        // start-up mark) is not held up by the step either.
        queued_ = true;
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { RunNow(); }); });
    } else if (isInput(Event->type())) {
        RunNow();
    }
    return false;
}
