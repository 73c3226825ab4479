// The error box of the application fits the screen however long the path
// in its message is, and its button stays on the screen.

#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <string>

namespace {

// What was measured while the box was open. Seen tells a real measurement from the empty default
// rectangles, whose zero width would pass the width check.
struct Shown {
    bool Seen = false;
    QRect Box;
    QRect Button;
    QRect Screen;
};

// Shows the error box, measures it from a timer and closes it. ShowError returns only once the box
// is closed, so the measuring has to happen from inside its event loop.
Shown showError(const std::string& Text)
{
    Shown shown;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up yet at this tick; the timer simply looks again 20 ms later.
        if (!box || !box->isVisible())
            return;
        shown.Seen = true;
        shown.Box = box->frameGeometry();
        QAbstractButton* button = box->buttons().value(0);
        // The button's position is relative to the box, so it is mapped to screen coordinates to
        // compare with the screen's area.
        if (button)
            shown.Button = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        shown.Screen = box->screen()->availableGeometry();
        // Closes the box, which lets ShowError return; without it the test would wait for a user.
        box->accept();
    });
    look.start();
    Application->ShowError(Text);
    return shown;
}

TEST(ErrorBox, ALongPathWrapsAndTheButtonStaysOnTheScreen)
{
    widgettest::ensureApplication();
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    TApplication application(argc, argv);
    application.Title = "Pemvik";
    const std::string part(200, 'y');
    struct Case {
        const char* Label;
        std::string Path;
    };
    const Case cases[] = {
        {"a short path", "/tmp/Pemvik/Pemvik.mdb"},
        {"a path longer than SQLite opens", "/tmp/" + part + "/" + part + "/" + part + "/Pemvik.mdb"},
        {"a path of 4,000 bytes", [&] {
             // 20 parts of a slash and 200 letters make 4,020 bytes.
             std::string p;
             for (int i = 0; i < 20; ++i)
                 p += "/" + part;
             return p;
         }()},
        {"a name without any slash", "/tmp/" + std::string(250, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const Shown s = showError("\x83\x66\x81\x5B\x83\x5E\x83\x78\x81\x5B\x83\x58\x82\xF0\x8A\x4A\x82\xAF\x82\xDC"
                                  "\x82\xB9\x82\xF1\x81\x42\n" +
                                  c.Path + "\n\x8F\xDA\x8D\xD7: unable to open database file");
        // Stops before the size checks if nothing was measured.
        ASSERT_TRUE(s.Seen);
        EXPECT_LE(s.Box.width(), s.Screen.width()) << "box " << s.Box.width() << " wide";
        EXPECT_TRUE(s.Screen.contains(s.Button))
            << "button at " << s.Button.x() << "," << s.Button.y() << " on a screen of " << s.Screen.width() << "x"
            << s.Screen.height();
    }
}

TEST(ErrorBox, BreaksAreInvisibleAndKeepEveryCharacter)
{
    // 6 + 50 + 2 = 58 UTF-16 units, the emoji taking two, so the text is longer than the 40 passed
    // below and has a long run without a natural break.
    const QString text = QStringLiteral("/a/b c") + QString(50, u'x') + QStringLiteral("\U0001F600");
    QString shown = BreakableText(text, 40);
    EXPECT_GT(shown.size(), text.size());
    // U+200B is the zero-width space; once these are taken out, the text must be the same as
    // before.
    shown.remove(QChar(0x200B));
    EXPECT_EQ(shown, text);
}

}  // namespace
