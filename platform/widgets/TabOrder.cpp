/*
 * Walks a window's widget tree afresh on each call to list its tab stops, then finds the neighbour
 * of a given widget in that list, wrapping at both ends. No order is stored between calls.
 */
#include "platform/widgets/TabOrder.h"

#include <QWidget>

#include <algorithm>

namespace {

bool isStop(const QWidget* W)
{
    return (W->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !W->focusProxy() && W->isVisible() &&
           W->isEnabled();
}

void collect(const QWidget* Parent, std::vector<QWidget*>& Out)
{
    for (QObject* child : Parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Skipping a hidden widget or a separate window skips everything inside it too.
        if (!w || w->isWindow() || w->isHidden())
            continue;
        if (isStop(w))
            Out.push_back(w);
        // Descends whether or not the widget is a stop itself, since a plain container can hold
        // stops.
        collect(w, Out);
    }
}

}  // namespace

std::vector<QWidget*> TabStops(const QWidget* Window)
{
    std::vector<QWidget*> out;
    if (Window)
        collect(Window, out);
    return out;
}

QWidget* NextTabStop(const QWidget* Window, const QWidget* From, bool Forward)
{
    const std::vector<QWidget*> stops = TabStops(Window);
    if (stops.empty())
        return nullptr;
    // From may be a part of a stop (a list's viewport) or a control that proxies one.
    while (From && From->focusProxy())
        From = From->focusProxy();
    auto at = stops.end();
    // Climbs from From towards the window until an ancestor is a stop.
    for (const QWidget* w = From; w && at == stops.end() && w != Window; w = w->parentWidget())
        at = std::find(stops.begin(), stops.end(), w);
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    if (at == stops.end())
        return Forward ? stops.front() : stops.back();
    const std::ptrdiff_t index = at - stops.begin();
    // Adding count keeps the remainder from being negative: with 3 stops, going back from index 0
    // gives (-1 + 3) % 3 = 2.
    return stops[static_cast<std::size_t>(((index + (Forward ? 1 : -1)) % count + count) % count)];
}
