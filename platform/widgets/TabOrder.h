#pragma once
// The order in which Tab visits the controls of a window: the order in which they sit in
// the window's tree of controls, depth first, each control's parts before the next
// control, only those shown, enabled and taking the focus by Tab. A control that hands
// its focus to an inner widget (a button, an edit box, a list) is visited as that widget.
// Built from the tree each time, so pages that show or hide, and rows that come and go,
// are in the round as they are.

#include <vector>

class QWidget;

// Every tab stop of Window, in order.
std::vector<QWidget*> TabStops(const QWidget* Window);
// The stop after (or before) From in Window's round; From may be any widget, a stop's
// inner part too. nullptr when the window has no stop.
QWidget* NextTabStop(const QWidget* Window, const QWidget* From, bool Forward);
