/*
 * Wraps a Qt scroll bar and holds the range, position and steps itself. Changes of range or
 * position from code and from the user both pass through SetParams, which corrects the values,
 * copies them to the Qt bar and then reports a changed position.
 */
#include "platform/widgets/ScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

TScrollBar::TScrollBar(TComponent* AOwner) : TControl(AOwner), bar_(new QScrollBar(Qt::Horizontal, this))
{
    bar_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(bar_);
    SetTabStop(true);
    sync();
    connect(bar_, &QScrollBar::valueChanged, this, [this](int Value) {
        if (!syncing_)
            SetPosition(Value);
    });
    SetBounds(0, 0, 121, SystemThickness());
}

int TScrollBar::SystemThickness()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TScrollBar::SetKind(TScrollBarKind Value)
{
    if (Value == kind_)
        return;
    kind_ = Value;
    bar_->setOrientation(Value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    SetBounds(Left(), Top(), Height(), Width());
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax)
{
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds: position
    // 5 with range 10..3 becomes 10 in 10..10.
    AMax = std::max(AMax, AMin);
    APosition = std::clamp(APosition, AMin, AMax);
    const bool changed = APosition != position_;
    min_ = AMin;
    max_ = AMax;
    position_ = APosition;
    sync();
    if (changed)
        Change();
}

void TScrollBar::SetSmallChange(int Value)
{
    smallChange_ = std::max(Value, 1);
    sync();
}

void TScrollBar::SetLargeChange(int Value)
{
    largeChange_ = std::max(Value, 1);
    sync();
}

void TScrollBar::sync()
{
    // Setting the range can make Qt move its value and signal it before the new position is set.
    // Without the flag that interim value would come back through SetPosition and overwrite
    // position_.
    syncing_ = true;
    bar_->setRange(min_, max_);
    bar_->setValue(position_);
    bar_->setSingleStep(smallChange_);
    bar_->setPageStep(largeChange_);
    syncing_ = false;
}

void TScrollBar::Change()
{
    Fire(OnChange, this);
}

void TScrollBar::Resize()
{
    bar_->setGeometry(rect());
    TControl::Resize();
}
