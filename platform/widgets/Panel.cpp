/*
 * Draws a panel as nested layers, from the outside in: outer bevel, border, inner bevel, then the
 * caption in the room that is left. The same widths decide where aligned children may lie, so the
 * setters that change them realign the children as well as repaint. Painting and measuring the
 * caption share one set of text flags.
 */
#include "platform/widgets/Panel.h"

#include "platform/widgets/AnsiQString.h"

#include <QFontMetrics>
#include <QPainter>

TPanel::TPanel(TComponent* AOwner) : TControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut Value)
{
    if (Value == bevelOuter_)
        return;
    bevelOuter_ = Value;
    AlignControls();
    update();
}

void TPanel::SetBevelInner(TBevelCut Value)
{
    if (Value == bevelInner_)
        return;
    bevelInner_ = Value;
    AlignControls();
    update();
}

void TPanel::SetBevelWidth(int Value)
{
    if (Value < 1 || Value == bevelWidth_)
        return;
    bevelWidth_ = Value;
    AlignControls();
    update();
}

void TPanel::SetBorderWidth(int Value)
{
    if (Value < 0 || Value == borderWidth_)
        return;
    borderWidth_ = Value;
    AlignControls();
    update();
}

void TPanel::SetAlignment(TAlignment Value)
{
    if (Value == alignment_)
        return;
    alignment_ = Value;
    update();
}

// Has to take off the same widths as Paint does, or children would cover the bevels. With both
// bevels 1 pixel wide and a border of 3, the inset is 3 + 1 + 1 = 5 on each side.
void TPanel::AdjustClientRect(QRect& Rect) const
{
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone)
        inset += bevelWidth_;
    if (bevelInner_ != bvNone)
        inset += bevelWidth_;
    Rect.adjust(inset, inset, -inset, -inset);
}

// Draws one ring per pixel of bevel width and shrinks Rect past each, so the caller goes on with
// the inside. bvSpace draws in the panel's own colour and so takes up room without showing an
// edge.
void TPanel::frame(QRect& Rect, TBevelCut Cut)
{
    if (Cut == bvNone)
        return;
    QPainter* p = Canvas()->Painter();
    const QColor topLeft = Cut == bvLowered ? clBtnShadow : Cut == bvRaised ? clBtnHighlight : Color();
    const QColor bottomRight = Cut == bvLowered ? clBtnHighlight : Cut == bvRaised ? clBtnShadow : Color();
    for (int i = 0; i < bevelWidth_ && Rect.width() > 0 && Rect.height() > 0; ++i) {
        p->fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), 1), topLeft);
        p->fillRect(QRect(Rect.left(), Rect.top(), 1, Rect.height()), topLeft);
        p->fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), bottomRight);
        p->fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), bottomRight);
        Rect.adjust(1, 1, -1, -1);
    }
}

void TPanel::Paint()
{
    QPainter* p = Canvas()->Painter();
    QRect r = rect();
    p->fillRect(r, Color());
    frame(r, bevelOuter_);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    frame(r, bevelInner_);
    if (Caption().empty())
        return;
    p->setFont(font());
    p->setPen(isEnabled() ? clWindowText : clGray);
    p->drawText(r, captionFlags(), QStringFromAnsi(Caption()));
}

int TPanel::captionFlags() const
{
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= alignment_ == taLeftJustify ? Qt::AlignLeft : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
    return flags;
}

QRect TPanel::CaptionRect() const
{
    if (Caption().empty())
        return {};
    // The room Paint leaves inside the bevels and the border.
    QRect r = rect();
    AdjustClientRect(r);
    // The measured text can be larger than the room, so it is cut to r.
    return fontMetrics().boundingRect(r, captionFlags(), QStringFromAnsi(Caption())) & r;
}
