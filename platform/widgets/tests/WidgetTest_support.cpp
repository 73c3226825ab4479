/*
 * Makes the tests' QApplication on first need and turns widgets into images.
 */
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace widgettest {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // Static, because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "widgets-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the program ends
}

QImage render(QWidget* Widget)
{
    return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace widgettest
