/*
 * Binds window-wide shortcuts to stepping round the tabs and to focusing the filter box of the
 * list shown.
 */
#include "app/WindowKeys.h"

#include "platform/widgets/ComCtrls.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>

#include <utility>

TWindowKeys::TWindowKeys(QWidget* Window, TPageControl* Tabs, TShownFilter ShownFilter)
    : QObject(Window), tabs_(Tabs), shownFilter_(std::move(ShownFilter))
{
    // The connections last as long as Window, but the actions bound below capture this, so this
    // object must not be deleted ahead of Window.
    const auto bind = [Window](const QKeySequence& Keys, auto Act) {
        auto* shortcut = new QShortcut(Keys, Window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, Window, Act);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { StepTab(1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { StepTab(1); });
    // Shift+Tab arrives as Backtab.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { StepTab(-1); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { StepTab(-1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { StepTab(-1); });
    bind(QKeySequence(QKeySequence::Find), [this] { FocusFilter(); });
}

void TWindowKeys::StepTab(int Step)
{
    QTabBar* bar = tabs_->TabBar();
    const int count = bar->count();
    // One tab leaves nowhere to go, and with none the % below would divide by zero.
    if (count < 2)
        return;
    // A negative remainder is lifted back into range: from tab 0 of 4 with Step -1, -1 % 4 is -1,
    // plus 4 is 3, the last tab.
    const int next = ((bar->currentIndex() + Step) % count + count) % count;
    // Through the bar, as a click on the tab: the page control follows and tells its owner.
    bar->setCurrentIndex(next);
}

bool TWindowKeys::FocusFilter()
{
    // Calling an empty std::function would throw, so an unset one counts as no filter.
    QWidget* filter = shownFilter_ ? shownFilter_() : nullptr;
    if (!filter || !filter->isVisible())
        return false;
    filter->setFocus(Qt::ShortcutFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(filter))
        edit->selectAll();
    return true;
}
