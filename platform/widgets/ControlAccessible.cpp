#include "platform/widgets/ControlAccessible.h"

#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A control whose caption is the text it shows. A panel is a line of text only while it
// shows a caption that no control of its own covers (a panel holding controls over its
// caption only frames them; a count line with buttons beside its text is still a line of
// text), so its role is decided when asked.
class TCaptionAccessible : public QAccessibleWidget {
public:
    TCaptionAccessible(TControl* Control, QAccessible::Role Role) : QAccessibleWidget(Control, Role), control_(Control)
    {
    }

    QAccessible::Role role() const override
    {
        const auto* panel = qobject_cast<const TPanel*>(control_);
        if (panel && !isTextPanel(panel))
            return QAccessible::Client;
        return QAccessibleWidget::role();
    }

    QString text(QAccessible::Text Kind) const override
    {
        // A name given in code wins over the caption.
        if (Kind == QAccessible::Name && control_->accessibleName().isEmpty() && role() != QAccessible::Client)
            return QStringFromAnsi(control_->Caption());
        return QAccessibleWidget::text(Kind);
    }

private:
    static bool isTextPanel(const TPanel* Panel)
    {
        const QRect caption = Panel->CaptionRect();
        if (caption.isEmpty())
            return false;
        for (const QObject* child : Panel->children())
            if (const auto* widget = qobject_cast<const QWidget*>(child);
                widget && !widget->isHidden() && widget->geometry().intersects(caption))
                return false;
        return true;
    }

    TControl* control_;
};

QAccessibleInterface* describe(const QString&, QObject* Object)
{
    if (auto* label = qobject_cast<TLabel*>(Object))
        return new TCaptionAccessible(label, QAccessible::StaticText);
    if (auto* group = qobject_cast<TGroupBox*>(Object))
        return new TCaptionAccessible(group, QAccessible::Grouping);
    if (auto* panel = qobject_cast<TPanel*>(Object))
        return new TCaptionAccessible(panel, QAccessible::StaticText);
    return nullptr;
}

}  // namespace

void InstallControlAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

void AnnounceCaptionChange(QObject* Control)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(Control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
