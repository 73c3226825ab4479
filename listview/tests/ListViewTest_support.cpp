/*
 * Creates the one QApplication that widgets need before they are constructed, then shows them,
 * sends them wheel events and reads back their pixels.
 */
#include "ListViewTestSupport.h"

#include <QApplication>
#include <QColor>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace lvtest {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "listview-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the program ends
}

void showAndWait(QWidget* Window)
{
    Window->show();
    (void)QTest::qWaitForWindowExposed(Window);
    QApplication::processEvents();
}

void wheel(QWidget* Widget, int Delta, QPoint Pos)
{
    // Delta is the angle delta; the pixel delta stays null.
    QWheelEvent event(QPointF(Pos), QPointF(Widget->mapToGlobal(Pos)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Widget, &event);
}

QImage render(QWidget* Widget)
{
    // RGB32 has no alpha, so pixels compare equal to opaque colours.
    return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int countColour(const QImage& Image, const QRect& Area, const QColor& Colour)
{
    int n = 0;
    // Clipping keeps pixelColor in range; right() and bottom() are inclusive: x 200, width 40 ends
    // at 239.
    const QRect r = Area.intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Image.pixelColor(x, y) == Colour)
                ++n;
    return n;
}

}  // namespace lvtest
