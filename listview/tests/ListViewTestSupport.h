#pragma once
// Helpers for the list view tests: the QApplication, a shown top-level host,
// real wheel events and images of what a widget shows.

#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;

namespace lvtest {

void ensureApplication();
// Shows the top-level widget and waits until it is on the (offscreen) screen.
void showAndWait(QWidget* Window);
// One wheel message to Widget at Pos; Delta > 0 is away from the user.
void wheel(QWidget* Widget, int Delta, QPoint Pos = QPoint(5, 5));
QImage render(QWidget* Widget);
// Counts pixels of Colour inside Area.
int countColour(const QImage& Image, const QRect& Area, const QColor& Colour);

}  // namespace lvtest
