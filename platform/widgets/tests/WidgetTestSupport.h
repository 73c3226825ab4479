#pragma once
// The QApplication that widget tests need, made once per test program.

class QImage;
class QWidget;

namespace widgettest {

void ensureApplication();
// The widget drawn as it would show on screen.
QImage render(QWidget* Widget);

}  // namespace widgettest
