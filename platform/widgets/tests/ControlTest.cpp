/*
 * Exercises controls through TPanel: who frees them, how aligned children are laid out, when
 * OnResize fires and how inverted lines are drawn. The last tests cover text conversion between
 * CP932 and QString, and the choice of the Japanese font. Each test builds its own controls and
 * frees them itself; drawing is checked on rendered images, so no window is shown.
 */
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Control.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Panel.h"

#include "WidgetTestSupport.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Widgets and fonts need a running Qt application, so each test makes sure of one first.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override { widgettest::ensureApplication(); }
};

TEST_F(ControlTest, OwnerAndQtParentFreeEachChildOnce)
{
    // Even rounds delete the Qt parent first, odd rounds the owner; repeating both gives a double
    // delete more chances to show itself.
    for (int round = 0; round < 50; ++round) {
        auto* owner = new TPanel(nullptr);
        auto* host = new TPanel(nullptr);
        auto* child = new TPanel(owner);
        child->SetParent(host);
        // inner belongs to owner but sits inside child, so it can be reached both through the
        // owner's list and through its Qt parent. It must still be freed once.
        auto* inner = new TPanel(owner);
        inner->SetParent(child);
        QPointer<QWidget> watchInner(inner);
        if (round % 2 == 0) {
            // The Qt parent goes first: its children leave their owner's list.
            delete host;
            EXPECT_TRUE(watchInner.isNull());
            EXPECT_EQ(owner->ComponentCount(), 0);
            delete owner;
        } else {
            // The owner goes first: its components leave their Qt parents.
            delete owner;
            EXPECT_TRUE(watchInner.isNull());
            EXPECT_TRUE(host->children().isEmpty());
            delete host;
        }
    }
}

TEST_F(ControlTest, AlignedChildrenShareTheRoomInsideTheBevels)
{
    auto* host = new TPanel(nullptr);
    host->SetBevelOuter(bvLowered);
    host->SetBevelWidth(2);
    // The 2-pixel bevel on each side leaves a room of 200 by 100, starting at (2, 2).
    host->SetBounds(0, 0, 204, 104);
    struct Case { TAlign align; int size; QRect expected; };
    const Case cases[] = {
        {alTop, 20, QRect(2, 2, 200, 20)},
        {alBottom, 10, QRect(2, 92, 200, 10)},
        {alLeft, 30, QRect(2, 22, 30, 70)},
        {alRight, 40, QRect(162, 22, 40, 70)},
        {alClient, 0, QRect(32, 22, 130, 70)},
    };
    // Kept in the order of cases, so panels[0] is the top panel, [2] the left, [3] the right and
    // [4] the client.
    std::vector<TPanel*> panels;
    for (const Case& c : cases) {
        auto* p = new TPanel(host);
        p->SetBounds(0, 0, c.size, c.size);
        p->SetParent(host);
        p->SetAlign(c.align);
        panels.push_back(p);
    }
    // Checked only when all five are aligned, because each new panel can change the room left for
    // the others.
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->geometry(), cases[i].expected) << "case " << i;

    // Hiding the top panel gives its room to the others, also before anything is shown.
    panels[0]->SetVisible(false);
    // The client now starts at 2 and is 100 - 10 = 90 high, as only the bottom panel still takes
    // height.
    EXPECT_EQ(panels[4]->geometry(), QRect(32, 2, 130, 90));
    host->SetBounds(0, 0, 304, 104);
    // The right panel follows the wider host: 304 - 2 - 40 = 262.
    EXPECT_EQ(panels[3]->geometry(), QRect(262, 2, 40, 90));
    // A control that goes gives its room back.
    delete panels[2];
    // Without the left panel the client starts at x = 2 and is 300 - 40 = 260 wide.
    EXPECT_EQ(panels[4]->geometry(), QRect(2, 2, 260, 90));
    delete host;
}

TEST_F(ControlTest, ResizeRunsAtOnceAndOnlyOnARealChange)
{
    auto* panel = new TPanel(nullptr);
    int resizes = 0;
    panel->OnResize = [&](TObject* Sender) {
        EXPECT_EQ(Sender, panel);
        ++resizes;
    };
    panel->SetBounds(0, 0, 100, 50);
    EXPECT_EQ(resizes, 1);
    panel->SetBounds(10, 10, 100, 50);
    // Only the position changed, so the count stays at 1.
    EXPECT_EQ(resizes, 1);
    panel->SetHeight(60);
    EXPECT_EQ(resizes, 2);
    delete panel;
}

TEST_F(ControlTest, InvertedLineOutsidePaintShowsAndDrawingItAgainErasesIt)
{
    auto* panel = new TPanel(nullptr);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    panel->SetBounds(0, 0, 40, 30);
    TCanvas* canvas = panel->Canvas();
    // pmNot inverts what is already there: white turns black, and a second pass turns it white
    // again.
    canvas->Pen.Mode = pmNot;
    const auto line = [&] {
        canvas->MoveTo(10, 0);
        canvas->LineTo(10, 30);
    };
    line();
    QImage image = widgettest::render(panel);
    EXPECT_EQ(image.pixelColor(10, 15), QColor(0, 0, 0));
    // The neighbouring column stays white, so the line is one pixel wide on that side.
    EXPECT_EQ(image.pixelColor(11, 15), QColor(255, 255, 255));
    line();
    image = widgettest::render(panel);
    EXPECT_EQ(image.pixelColor(10, 15), QColor(255, 255, 255));
    // This third pass would show the line again; the white pixel below therefore comes from
    // Repaint.
    line();
    panel->Repaint();  // a full repaint drops the line
    image = widgettest::render(panel);
    EXPECT_EQ(image.pixelColor(10, 15), QColor(255, 255, 255));
    delete panel;
}

TEST_F(ControlTest, ScreenTextConvertsAtTheEdge)
{
    const AnsiString name = "\x95\xfa\x91\x97\x8b\xc7\x96\xbc";  // 放送局名 in CP932
    EXPECT_EQ(QStringFromAnsi(name), QString::fromUtf8("放送局名"));
    EXPECT_EQ(AnsiFromQString(QString::fromUtf8("放送局名")), name);
    // A lead byte with no second byte becomes the replacement character U+FFFD.
    EXPECT_EQ(QStringFromAnsi("A\x81"), QString::fromUtf8("A\xEF\xBF\xBD"));
    // The emoji has no place in CP932 and becomes one question mark, although QString holds it as
    // two UTF-16 units.
    EXPECT_EQ(AnsiFromQString(QString::fromUtf8("x\xF0\x9F\x98\x80")), "x?");
    EXPECT_TRUE(QStringFromAnsi("").isEmpty());
}

TEST_F(ControlTest, GothicFontHoldsJapanese)
{
    const QFont font = JapaneseGothicFont(16);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 16);
    // One installed face of the list, not the list: a list makes Qt look up
    // every fallback font at each font's first use.
    ASSERT_EQ(font.families().size(), 1);
    EXPECT_TRUE(JapaneseGothicFamilies().contains(font.families().front()));
    EXPECT_EQ(QFontInfo(font).family(), font.families().front());
    const QFontMetrics metrics(font);
    // Kanji and katakana are both tried, including a small kana.
    for (char32_t c : {U'放', U'送', U'地', U'ジ', U'ャ'})
        EXPECT_TRUE(metrics.inFontUcs4(c)) << "no glyph for U+" << std::hex << static_cast<unsigned>(c)
                                            << " in " << QFontInfo(font).family().toStdString();
}

}  // namespace
