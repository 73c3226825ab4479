/*
 * Turns Qt's widget events into overridable methods and handler calls, and keeps aligned children
 * fitted to their parent. For an aligned control, a change of bounds, alignment, visibility or
 * parent leads to AlignControls on the parent, which places the children through SetBounds; that
 * in turn runs the layout of a child whose size changed. Two pieces of state keep this from
 * looping: aligning_ turns away a pass begun during a pass, and handledSize_ stops SetBounds and
 * resizeEvent from both handling the same new size. Press and release share clicking_ to decide on
 * a Click.
 */
#include "platform/widgets/Control.h"

#include "platform/widgets/ControlAccessible.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

Qt::CursorShape shapeOf(TCursor Cursor)
{
    switch (Cursor) {
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crDefault:
    case crArrow: break;
    }
    return Qt::ArrowCursor;
}

TMouseButton buttonOf(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

}  // namespace

TControl::TControl(TComponent* AOwner) : QWidget(nullptr), TComponent(AOwner), canvas_(this)
{
    // Moves without a button held matter too (cursor zones).
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    InstallControlAccessible();
    // Starts at the empty size set above, so the first SetBounds with a real size runs the resize
    // handling.
    handledSize_ = size();
}

TControl::~TControl()
{
    // Must come before the children go: an aligned child asks its parent for a new layout while
    // being destroyed, and AlignControls turns that away once this is set.
    controlDestroying_ = true;
    // The component base would free the owned components only after this
    // part is gone; do it now so that they may still reach a whole parent.
    while (ComponentCount() > 0) {
        TComponent* child = Components(ComponentCount() - 1);
        delete child;  // leaves our list in its own destructor
    }
    // Give the room back: the parent lays out the others without this control.
    if (TControl* parent = Parent(); parent && align_ != alNone && visible_) {
        // This control is still among the parent's children() here; without an alignment the pass
        // below skips it and gives its room to the others.
        align_ = alNone;
        parent->AlignControls();
    }
}

TControl* TControl::Parent() const
{
    return qobject_cast<TControl*>(parentWidget());
}

void TControl::SetParent(TControl* AParent)
{
    SetParentWidget(AParent);
}

void TControl::SetParentWidget(QWidget* AParent)
{
    if (AParent == parentWidget())
        return;
    TControl* oldParent = Parent();
    // Qt's setParent hides the widget and moves it to the new parent's origin, so the bounds are
    // kept here and the visibility is applied again afterwards.
    const QRect bounds = geometry();
    setParent(AParent);
    setGeometry(bounds);
    if (AParent)
        QWidget::setVisible(visible_);
    // Only now is this control gone from the old parent's children(), so that layout no longer
    // counts it.
    if (oldParent && align_ != alNone)
        oldParent->AlignControls();
    parentRealign();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    const QRect bounds(ALeft, ATop, AWidth, AHeight);
    if (bounds != geometry())
        setGeometry(bounds);
    // A shown widget has had its resize event already; a hidden one gets it
    // only when shown, which is too late for layout rules.
    if (size() != handledSize_)
        sizeChanged();
    // An aligned control moved by hand is put back in its place here. When the parent's own pass
    // made this call, its aligning_ flag ends the matter.
    parentRealign();
}

void TControl::sizeChanged()
{
    // Recorded first, so that a handler setting the same size again does not come back here. The
    // children are placed before Resize, so OnResize finds them in their new positions.
    handledSize_ = size();
    AlignControls();
    Resize();
}

void TControl::parentRealign()
{
    if (align_ == alNone || !visible_)
        return;
    if (TControl* parent = Parent(); parent && !parent->aligning_)
        parent->AlignControls();
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == align_)
        return;
    const bool wasAligned = align_ != alNone;
    align_ = Value;
    if (Value != alNone)
        parentRealign();
    else if (wasAligned && Parent())
        Parent()->AlignControls();
}

void TControl::SetVisible(bool Value)
{
    if (Value == visible_)
        return;
    visible_ = Value;
    // Qt would open a control without a parent as a window of its own, so showing only records the
    // wish; SetParentWidget applies it later.
    if (parentWidget() || !Value)
        QWidget::setVisible(Value);
    if (align_ != alNone && Parent() && !Parent()->aligning_)
        Parent()->AlignControls();
}

void TControl::SetTabStop(bool Value)
{
    tabStop_ = Value;
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TControl::SetCaption(const AnsiString& Value)
{
    if (Value == caption_)
        return;
    caption_ = Value;
    CaptionChanged();
    // Comes after caption_ is stored, because a screen reader answering the announcement reads the
    // name back from Caption().
    AnnounceCaptionChange(this);
}

void TControl::CaptionChanged()
{
    update();
}

void TControl::SetColor(const TColor& Value)
{
    if (Value == color_)
        return;
    color_ = Value;
    update();
}

void TControl::SetFontHeight(int Value)
{
    QFont f = font();
    // Qt needs a pixel size above zero: -12 and 12 both give 12, and 0 gives 1.
    f.setPixelSize(std::max(1, Value < 0 ? -Value : Value));
    setFont(f);
}

void TControl::SetCursor(TCursor Value)
{
    if (Value == cursor_)
        return;
    cursor_ = Value;
    // Unsetting lets the parent's cursor show through, while crArrow sets an arrow whatever the
    // parent has.
    if (Value == crDefault)
        unsetCursor();
    else
        setCursor(shapeOf(Value));
}

bool TControl::MouseCapture() const
{
    return QWidget::mouseGrabber() == this;
}

void TControl::SetMouseCapture(bool Value)
{
    if (Value)
        grabMouse();
    else if (MouseCapture())
        releaseMouse();
}

void TControl::Repaint()
{
    // EndPaint draws the recorded lines again at the end of each paint, so they have to be
    // forgotten before repainting.
    canvas_.ClearInvertedLines();
    repaint();
}

void TControl::Paint() {}

void TControl::Resize()
{
    Fire(OnResize, this);
}

void TControl::AdjustClientRect(QRect& Rect) const
{
    (void)Rect;
}

// Each child takes a strip off the room left, in the order top, bottom, left, right, client. In
// 320x240, a top child 30 high, a bottom one 20 high and a left one 100 wide leave the client
// child 220x190 at (100, 30). Among children of the same alignment, the earlier in children() lies
// nearer the edge.
void TControl::AlignControls()
{
    if (aligning_ || controlDestroying_)
        return;
    aligning_ = true;
    QRect area = rect();
    AdjustClientRect(area);
    // Edges of the room left, kept as plain numbers so that empty room stays exact.
    int left = area.x();
    int top = area.y();
    // One past the last pixel, unlike QRect::right(), so right - left is the width itself.
    int right = area.x() + area.width();
    int bottom = area.y() + area.height();
    const auto place = [&](TAlign which) {
        for (QObject* object : children()) {
            auto* child = qobject_cast<TControl*>(object);
            if (!child || child->align_ != which || !child->visible_)
                continue;
            const int w = std::max(0, right - left);
            const int h = std::max(0, bottom - top);
            switch (which) {
            case alTop:
                child->SetBounds(left, top, w, std::min(child->Height(), h));
                // The height is read again after SetBounds, so the edge moves by what the child
                // got: with 10 pixels left, a child 30 high is cut to 10 and top moves by 10.
                top += child->Height();
                break;
            case alBottom:
                child->SetBounds(left, bottom - std::min(child->Height(), h), w, std::min(child->Height(), h));
                bottom -= child->Height();
                break;
            case alLeft:
                child->SetBounds(left, top, std::min(child->Width(), w), h);
                left += child->Width();
                break;
            case alRight:
                child->SetBounds(right - std::min(child->Width(), w), top, std::min(child->Width(), w), h);
                right -= child->Width();
                break;
            case alClient:
                // Moves no edge, so several client children all get the same area and lie over
                // each other.
                child->SetBounds(left, top, w, h);
                break;
            case alNone:
                break;
            }
        }
    };
    for (TAlign which : {alTop, alBottom, alLeft, alRight, alClient})
        place(which);
    aligning_ = false;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Fire(OnMouseDown, this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    Fire(OnMouseMove, this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Fire(OnMouseUp, this, Button, Shift, X, Y);
}

void TControl::Click()
{
    Fire(OnClick, this);
}

void TControl::DblClick()
{
    Fire(OnDblClick, this);
}

TShiftState TControl::ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState shift = 0;
    if (Modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (Modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (Modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (Buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (Buttons & Qt::RightButton)
        shift |= ssRight;
    if (Buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

void TControl::paintEvent(QPaintEvent* Event)
{
    (void)Event;
    QPainter painter(this);
    canvas_.BeginPaint(&painter);
    Paint();
    // Has to run while the painter still exists, since it draws the inverted lines on top of what
    // Paint drew.
    canvas_.EndPaint();
}

void TControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Sizes set by Qt itself (a window resized by the user) reach the layout rules here.
    if (size() != handledSize_)
        sizeChanged();
}

void TControl::mousePressEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    if (tabStop_)
        setFocus(Qt::MouseFocusReason);
    if (Event->button() == Qt::LeftButton)
        clicking_ = true;
    MouseDown(buttonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TControl::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TControl::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    // Settled before MouseUp runs, so a handler that moves or resizes the control cannot change
    // the outcome. A release outside the control gives no click.
    const bool click = clickEvents_ && clicking_ && Event->button() == Qt::LeftButton && rect().contains(p);
    if (Event->button() == Qt::LeftButton)
        clicking_ = false;
    // Qt leaves the released button out of buttons(), so a left release carries no ssLeft; Button
    // alone tells which it was.
    MouseUp(buttonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
    if (click)
        Click();
}

void TControl::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt replaces the second press by this event: it is still a press.
    const QPoint p = Event->position().toPoint();
    // Lets the second release click too. A double click therefore gives MouseDown, MouseUp, Click,
    // then MouseDown with ssDouble, DblClick, MouseUp, Click.
    if (Event->button() == Qt::LeftButton)
        clicking_ = true;
    MouseDown(buttonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble, p.x(), p.y());
    if (Event->button() == Qt::LeftButton)
        DblClick();
}
