#pragma once
// TPanel: a plain control with a caption and a raised or lowered bevel.

#include "platform/widgets/Control.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TPanel : public TControl {
    Q_OBJECT

public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut Value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int Value);
    // Alignment of the caption.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    // Where the caption's text is drawn; empty without a caption.
    QRect CaptionRect() const;

protected:
    // Fills the panel, draws the bevels and the caption.
    void Paint() override;
    // Aligned children stay inside the bevels and the border.
    void AdjustClientRect(QRect& Rect) const override;

private:
    void frame(QRect& Rect, TBevelCut Cut);
    int captionFlags() const;

    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    TAlignment alignment_ = taCenter;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};
