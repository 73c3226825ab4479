#pragma once
// TControl: the base of every visual control. It is a Qt widget and a
// component at once: its owner frees it, its parent control shows it and lays
// it out by its Align. Destroyed either way, it leaves both its owner's list
// and its Qt parent, so nothing is freed twice. Never hold one in a unique_ptr.

#include "platform/core/Component.h"
#include "platform/core/NotifyEvent.h"
#include "platform/widgets/Graphics.h"

#include <QSize>
#include <QWidget>

#include <functional>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse or key event.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

// Mouse positions are in the control's own pixels; while a button is held the
// control keeps the mouse, so they may lie outside it.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public QWidget, public TComponent {
    Q_OBJECT

public:
    explicit TControl(TComponent* AOwner);
    // Frees the owned components while this control is still whole, then
    // leaves the owner and the Qt parent.
    ~TControl() override;

    // The parent control; nullptr when the control sits on a plain Qt widget or nowhere.
    TControl* Parent() const;
    // Places the control on AParent (nullptr takes it off), keeping its Visible.
    void SetParent(TControl* AParent);
    // Places the control on a plain Qt widget (a host window, a test harness).
    void SetParentWidget(QWidget* AParent);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
    void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
    void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
    // Moves and sizes the control; a change of size runs the resize handling
    // (children realigned, Resize, OnResize) at once, shown or not.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    QRect ClientRect() const { return rect(); }
    QPoint ClientToScreen(const QPoint& P) const { return mapToGlobal(P); }
    QPoint ScreenToClient(const QPoint& P) const { return mapFromGlobal(P); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign Value);

    // The control's own wish to be seen; it shows when its parents do.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value) { setEnabled(Value); }
    // Whether the control takes the keyboard focus by tabbing and clicking.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value);
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    bool Focused() const { return hasFocus(); }

    // CP932 text.
    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& Value);
    int Tag() const { return tag_; }
    void SetTag(int Value) { tag_ = Value; }

    TColor Color() const { return color_; }
    void SetColor(const TColor& Value);
    QFont Font() const { return font(); }
    void SetFont(const QFont& Value) { setFont(Value); }
    // A negative height is the character height in pixels, a positive one the
    // cell height; both are mapped to the font's pixel size. Children that did
    // not set a font of their own follow.
    void SetFontHeight(int Value);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value);
    // Keeps every mouse event on this control until released.
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // Drawing happens in Paint; the canvas draws outside it only inverting lines.
    TCanvas* Canvas() { return &canvas_; }
    // Asks for a repaint later.
    void Invalidate() { update(); }
    // Repaints now, dropping any inverted lines drawn outside paint.
    void Repaint();

    // Lays out the aligned children again.
    void Realign() { AlignControls(); }

    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    // Draws the control on Canvas(); the base draws nothing.
    virtual void Paint();
    // Called after every change of size; the base raises OnResize.
    virtual void Resize();
    // The area in which aligned children are placed; the base leaves the whole client area.
    virtual void AdjustClientRect(QRect& Rect) const;
    virtual void AlignControls();
    virtual void CaptionChanged();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();

    // Whether a left press and release inside the control raise Click (controls
    // that report clicks their own way turn this off).
    void SetClickEvents(bool Value) { clickEvents_ = Value; }

    // True from the start of ~TControl on (derived destructors run before it).
    bool ControlDestroying() const { return controlDestroying_; }

    static TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void sizeChanged();
    void parentRealign();

    TCanvas canvas_;
    AnsiString caption_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
    TAlign align_ = alNone;
    QSize handledSize_;
    int tag_ = 0;
    bool visible_ = true;
    bool tabStop_ = false;
    bool aligning_ = false;
    bool clicking_ = false;
    bool clickEvents_ = true;
    bool controlDestroying_ = false;
};

// Every control here is a window of its own that can hold others.
using TWinControl = TControl;
