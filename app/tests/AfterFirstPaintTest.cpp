// The step a window's start leaves for after its first paint: run once the
// paint is done, or at once when input comes first.

#include "app/AfterFirstPaint.h"

#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "AfterFirstPaintTest";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);  // lives until the program ends
}

// A line edit that notes its paints.
class PaintedEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        ++paints;
        QLineEdit::paintEvent(Event);
    }
};

struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&widget);
        edit = new PaintedEdit(&widget);
        layout->addWidget(edit);
    }
    QWidget widget;
    PaintedEdit* edit = nullptr;
};

TEST(AfterFirstPaint, TheStepRunsOnceWhenTheFirstPaintIsDone)
{
    ensureApplication();
    Window w;
    int runs = 0, paintsAtRun = -1;
    TAfterFirstPaint after(&w.widget, [&] {
        ++runs;
        paintsAtRun = w.edit->paints;
    });
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(runs, 0) << "no paint yet";
    w.widget.show();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return runs > 0; }));
    EXPECT_GT(paintsAtRun, 0);
    w.edit->update();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return w.edit->paints > paintsAtRun; }));
    after.RunNow();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(after.Done());
}

TEST(AfterFirstPaint, InputBeforeThePaintRunsTheStepFirst)
{
    ensureApplication();
    Window w;
    QString textAtRun = QStringLiteral("not run");
    TAfterFirstPaint after(&w.widget, [&] { textAtRun = w.edit->text(); });
    // A key for a child of the window, before any paint: the step runs before the key is handled.
    QTest::keyClick(w.edit, Qt::Key_A);
    EXPECT_EQ(textAtRun, QString());
    EXPECT_EQ(w.edit->text(), QStringLiteral("a"));
    EXPECT_TRUE(after.Done());

    // Input for another window does not run a step.
    Window other;
    bool ran = false;
    TAfterFirstPaint otherAfter(&other.widget, [&] { ran = true; });
    QTest::keyClick(w.edit, Qt::Key_B);
    EXPECT_FALSE(ran);
}

}  // namespace
