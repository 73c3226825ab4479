#pragma once
// TScrollBar: a scroll bar control that keeps its position inside its range
// and reports a change only when the position really changes.

#include "platform/widgets/Control.h"

class QScrollBar;

enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TControl {
    Q_OBJECT

public:
    explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return kind_; }
    // Turns the bar; a new kind swaps width and height.
    void SetKind(TScrollBarKind Value);
    int Min() const { return min_; }
    void SetMin(int Value) { SetParams(position_, Value, max_); }
    int Max() const { return max_; }
    void SetMax(int Value) { SetParams(position_, min_, Value); }
    int Position() const { return position_; }
    void SetPosition(int Value) { SetParams(Value, min_, max_); }
    // Sets range and position together; the position is clamped into the range.
    void SetParams(int APosition, int AMin, int AMax);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int Value);
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int Value);
    // The system's scroll bar thickness.
    static int SystemThickness();

    TNotifyEvent OnChange;

protected:
    // Raises OnChange.
    virtual void Change();
    void Resize() override;

private:
    void sync();

    QScrollBar* bar_;  // a Qt child, freed with this control
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 1;
    bool syncing_ = false;
};
