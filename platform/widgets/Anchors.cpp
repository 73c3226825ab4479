/*
 * Moves and stretches controls when their parent is resized, according to the edges each is
 * anchored to. Each parent gets one keeper, found among its Qt children, which filters the
 * parent's events and holds the bounds and parent size recorded when a control was anchored. New
 * bounds are worked out from that record and not from the current ones, so rounding does not build
 * up over many resizes.
 */
#include "platform/widgets/Anchors.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

struct Anchored {
    // Turns null when the control is destroyed, so an entry may outlive its control.
    QPointer<TControl> control;
    TAnchors anchors;
    QRect design;       // the control's bounds when anchored
    QSize parentDesign;  // the parent's size then
};

// Lives as a Qt child of the parent it watches, so it goes with it.
class AnchorKeeper : public QObject {
public:
    explicit AnchorKeeper(QWidget* Parent) : QObject(Parent), parent_(Parent)
    {
        setObjectName(QStringLiteral("AnchorKeeper"));
        Parent->installEventFilter(this);
    }

    void add(TControl* Control, TAnchors Value)
    {
        // Anchoring again replaces the old record with one of the present bounds, and entries of
        // destroyed controls are dropped on the way.
        std::erase_if(items_, [&](const Anchored& a) { return a.control == Control || !a.control; });
        items_.push_back({Control, Value, Control->geometry(), parent_->size()});
    }

    // Changes the recorded bounds rather than the control's own, which the next resize would
    // overwrite.
    void shift(TControl* Control, int Dy, int Dh)
    {
        for (Anchored& a : items_)
            if (a.control == Control) {
                a.design.translate(0, Dy);
                a.design.setHeight(a.design.height() + Dh);
            }
        apply();
    }

    bool has(const TControl* Control) const
    {
        return std::any_of(items_.begin(), items_.end(), [&](const Anchored& a) { return a.control == Control; });
    }

    TAnchors anchorsOf(const TControl* Control) const
    {
        for (const Anchored& a : items_)
            if (a.control == Control)
                return a.anchors;
        return akLeftTop;
    }

    void apply()
    {
        const QSize now = parent_->size();
        for (const Anchored& a : items_) {
            TControl* c = a.control;
            // Passes over a control that is gone, has moved to another parent or is placed by its
            // Align.
            if (!c || c->parentWidget() != parent_ || c->Align() != alNone)
                continue;
            // Works out one axis. With a parent grown from 200 to 260, a control at 150 of size 40
            // becomes 100 long when held at both ends, moves to 210 when held at the far end only,
            // and to 201 when held at neither. The doubled centre, 340, spares halves in
            // whole-number arithmetic.
            const auto axis = [](int pos, int size, int designParent, int nowParent, bool lo, bool hi,
                                 int& newPos, int& newSize) {
                newPos = pos;
                newSize = size;
                if (lo && hi) {
                    newSize = size + (nowParent - designParent);
                } else if (hi) {
                    newPos = pos + (nowParent - designParent);
                } else if (!lo && designParent > 0) {
                    // Keep the centre at the same proportion of the parent.
                    const long centre2 = 2L * pos + size;
                    newPos = static_cast<int>((centre2 * nowParent / designParent - size) / 2);
                }
            };
            int x, w, y, h;
            axis(a.design.x(), a.design.width(), a.parentDesign.width(), now.width(),
                 a.anchors & akLeft, a.anchors & akRight, x, w);
            axis(a.design.y(), a.design.height(), a.parentDesign.height(), now.height(),
                 a.anchors & akTop, a.anchors & akBottom, y, h);
            c->SetBounds(x, y, w, h);
        }
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == parent_ && Event->type() == QEvent::Resize)
            apply();
        // False lets the parent handle the event as usual.
        return false;
    }

private:
    QWidget* parent_;
    std::vector<Anchored> items_;
};

AnchorKeeper* keeperOf(QWidget* Parent, bool Make)
{
    // The keeper has no Q_OBJECT macro, so dynamic_cast is what tells it from the other children.
    for (QObject* o : Parent->children())
        if (auto* k = dynamic_cast<AnchorKeeper*>(o))
            return k;
    return Make ? new AnchorKeeper(Parent) : nullptr;
}

}  // namespace

void SetAnchors(TControl* Control, TAnchors Value)
{
    QWidget* parent = Control->parentWidget();
    if (!parent)
        return;
    keeperOf(parent, true)->add(Control, Value);
}

void ShiftAnchored(TControl* Control, int Dy, int Dh)
{
    QWidget* parent = Control->parentWidget();
    if (!parent)
        return;
    AnchorKeeper* k = keeperOf(parent, true);
    // A control never anchored is first recorded where it stands, so that there is something to
    // shift.
    if (!k->has(Control))
        k->add(Control, akLeftTop);
    k->shift(Control, Dy, Dh);
}

TAnchors Anchors(const TControl* Control)
{
    QWidget* parent = Control->parentWidget();
    if (!parent)
        return akLeftTop;
    // Asking must not create a keeper; without one the answer is the default.
    AnchorKeeper* k = keeperOf(parent, false);
    return k ? k->anchorsOf(Control) : akLeftTop;
}
