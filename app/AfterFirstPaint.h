#pragma once
// TAfterFirstPaint: runs one step of a window's start right after the window's
// first paint, so that the window shows before slow work (reading a long
// stored list) instead of after it; and sooner, before the first key, click or
// wheel turn the window gets, so that the user never acts on a window whose
// start is not done.

#include <QObject>

#include <functional>

class QWidget;

class TAfterFirstPaint : public QObject {
    Q_OBJECT

public:
    // Window must outlive this object.
    TAfterFirstPaint(QWidget* Window, std::function<void()> Step);
    ~TAfterFirstPaint() override;

    // Runs the step now, when it has not run yet.
    void RunNow();
    bool Done() const { return done_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* window_;
    std::function<void()> step_;
    bool done_ = false;
    bool queued_ = false;
};
