/*
 * Paints the group box and label directly on their canvas, while the button and edit box each wrap
 * a Qt child widget that fills the control and takes its focus by proxy. Captions and text are
 * AnsiString on the outside and become QString where Qt measures or shows them. The Resize
 * overrides use the child widget, so a constructor creates it before it sets the default bounds.
 */
#include "platform/widgets/StdCtrls.h"

#include "platform/widgets/AnsiQString.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

TGroupBox::TGroupBox(TComponent* AOwner) : TControl(AOwner)
{
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::AdjustClientRect(QRect& Rect) const
{
    const int captionHeight = QFontMetrics(font()).height();
    // Two pixels at the left, right and bottom clear the frame's two lines; the top gives up a
    // whole line of caption.
    Rect.adjust(2, captionHeight, -2, -2);
}

void TGroupBox::Paint()
{
    QPainter* p = Canvas()->Painter();
    p->fillRect(rect(), Color());
    const QFontMetrics metrics(font());
    // The frame's top edge runs through the middle of the caption: a font 13 pixels high puts it
    // at 6.
    const int top = metrics.height() / 2;
    // An etched frame: shadow line, then highlight line one pixel inside.
    const QRect r = rect().adjusted(0, top, -1, -1);
    p->setPen(clBtnShadow);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->setPen(clBtnHighlight);
    p->drawRect(r.adjusted(1, 1, 0, 0));
    const QString text = QStringFromAnsi(Caption());
    if (text.isEmpty())
        return;
    const QRect textRect(8, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
    // Erases the frame behind the caption, so it must follow the frame's lines and precede the
    // text.
    p->fillRect(textRect, Color());
    p->setPen(clWindowText);
    p->setFont(font());
    p->drawText(textRect, Qt::AlignCenter, text);
}

TButton::TButton(TComponent* AOwner) : TControl(AOwner)
{
    button_ = new QPushButton(this);
    button_->setAutoDefault(false);
    connect(button_, &QPushButton::clicked, this, [this] { TControl::Click(); });
    SetTabStop(true);
    setFocusProxy(button_);
    SetBounds(0, 0, 75, 25);
}

void TButton::Click()
{
    // A call from code does nothing while the button is disabled.
    if (isEnabled())
        TControl::Click();
}

void TButton::CaptionChanged()
{
    button_->setText(QStringFromAnsi(Caption()));
}

void TButton::Resize()
{
    button_->setGeometry(rect());
    TControl::Resize();
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner)
{
    SetBounds(0, 0, 65, 13);
}

void TLabel::SetAutoSize(bool Value)
{
    autoSize_ = Value;
    adjustSize();
}

void TLabel::adjustSize()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font());
    SetBounds(Left(), Top(), metrics.horizontalAdvance(QStringFromAnsi(Caption())), metrics.height());
}

void TLabel::CaptionChanged()
{
    adjustSize();
    // A new caption may leave the size as it was, so the repaint is asked for here.
    update();
}

void TLabel::changeEvent(QEvent* Event)
{
    TControl::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        adjustSize();
}

void TLabel::Paint()
{
    QPainter* p = Canvas()->Painter();
    p->setPen(clWindowText);
    p->setFont(font());
    p->drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringFromAnsi(Caption()));
}

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner)
{
    edit_ = new QLineEdit(this);
    // Qt emits textChanged for changes by code too, so SetText with a different text also raises
    // OnChange.
    connect(edit_, &QLineEdit::textChanged, this, [this] { Fire(OnChange, this); });
    SetTabStop(true);
    setFocusProxy(edit_);
    SetBounds(0, 0, 121, 21);
}

AnsiString TEdit::Text() const
{
    return AnsiFromQString(edit_->text());
}

void TEdit::SetText(const AnsiString& Value)
{
    edit_->setText(QStringFromAnsi(Value));
}

void TEdit::Resize()
{
    edit_->setGeometry(rect());
    TControl::Resize();
}
