// The floor of the start-up benchmarks: a minimal Qt Widgets program that
// shows one window of the size the program opens at (the size its first start
// kept in its settings, else its smallest, 504 x 398) with a line of
// Japanese text in a 12-pixel gothic face, built from Qt alone; with
// "--text FILE" the text is that file's (UTF-8), wrapped. It writes
// "shown" after its first paint (see ShownMarker.h), then its peak resident
// memory ("hwm KiB"), and quits.

#include "app/bench/tool/ShownMarker.h"

#include <QApplication>
#include <QFile>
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
    QString text = QStringLiteral("地上波の受信設定：お住まいの地域を選んでください");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--text") == 0) {
            QFile file(QString::fromLocal8Bit(argv[i + 1]));
            if (file.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(file.readAll());
        }
    auto* label = new QLabel(text, &window);
    label->setWordWrap(true);
    layout->addWidget(label);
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
