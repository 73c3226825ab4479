// The floor of the start-up benchmarks: a minimal Qt Widgets program that
// shows one window of the size the program opens at (the size its first start
// kept in its settings, else its smallest, 504 x 398) with a line of
// Japanese text in a 12-pixel gothic face, built from Qt alone. It writes
// "shown" after its first paint (see ShownMarker.h), then its peak resident
// memory ("hwm KiB"), and quits.

#include "app/bench/tool/ShownMarker.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShownMarker marker;
    app.installEventFilter(&marker);
    QWidget window;
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12);
    window.setFont(font);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("地上波の受信設定：お住まいの地域を選んでください"), &window));
    // The program reads its settings before it shows its window too.
    const QSettings kept(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/Pemvik/Pemvik.conf"),
                         QSettings::IniFormat);
    window.resize(kept.value(QStringLiteral("Window/Size"), QSize(504, 398)).toSize());
    window.show();
    const int status = app.exec();
    std::printf("hwm %ld\n", PeakResidentKiB());
    return status;
}
