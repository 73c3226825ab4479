/*
 * Gives frames and windows a plain background in their Color, and adapts the base control to a
 * top-level window: outer bounds, title, showing without a parent and tabbing.
 */
#include "platform/widgets/Forms.h"

#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/TabOrder.h"

#include <QApplication>
#include <QPainter>
#include <QShowEvent>

TFrame::TFrame(TComponent* AOwner) : TControl(AOwner)
{
    SetBounds(0, 0, 320, 240);
}

void TFrame::Paint()
{
    Canvas()->Painter()->fillRect(rect(), Color());
}

TForm::TForm(TComponent* AOwner) : TControl(AOwner)
{
    setWindowFlag(Qt::Window);
    SetVisible(false);
    SetWindowBounds(0, 0, 320, 240);
}

void TForm::SetWindowBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // An outer size of 320x240 gives a client area of 312x213: 4 off each side, 23 off the top and
    // 4 off the bottom.
    SetBounds(ALeft, ATop, AWidth - 2 * FrameWidth, AHeight - CaptionHeight - FrameWidth);
}

void TForm::SetVisible(bool Value)
{
    TControl::SetVisible(Value);
    // The base does not show a parentless control, and returns early if visible_ is already true,
    // as after Close.
    QWidget::setVisible(Value);
}

void TForm::CaptionChanged()
{
    setWindowTitle(QStringFromAnsi(Caption()));
}

void TForm::Paint()
{
    Canvas()->Painter()->fillRect(rect(), Color());
}

void TForm::showEvent(QShowEvent* Event)
{
    TControl::showEvent(Event);
    if (!Event->spontaneous())
        Fire(OnShow, this);
}

bool TForm::focusNextPrevChild(bool Next)
{
    QWidget* to = NextTabStop(this, QApplication::focusWidget(), Next);
    if (!to)
        return TControl::focusNextPrevChild(Next);
    to->setFocus(Next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
