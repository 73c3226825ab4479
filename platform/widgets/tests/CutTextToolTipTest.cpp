// Item texts that a list cuts at its right edge show whole as a tooltip; texts that fit show
// none. Driven by the tooltip event Qt sends when the mouse rests on a row.

#include "WidgetTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ListBox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Rests the mouse at P on Target; the tooltip's text, or nothing when the widget declined.
std::optional<QString> restMouse(QWidget* Target, QPoint P)
{
    QHelpEvent event(QEvent::ToolTip, P, Target->mapToGlobal(P));
    QApplication::sendEvent(Target, &event);
    if (!event.isAccepted())
        return std::nullopt;
    return QToolTip::text();
}

struct Case {
    const char* name;
    const char* text;  // UTF-8
    bool cut;          // in a 100-pixel list
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Case Cases[] = {
    {"AsciiThatFits", "NHK", false},
    {"JapaneseThatFits", "東京", false},
    {"LongAscii", "a text far too long for a list a hundred pixels wide", true},
    {"LongJapanese", "北海道（札幌）の放送局を地域ごとに並べた長い名前", true},
};

class ListBoxHint : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { widgettest::ensureApplication(); }
    void TearDown() override { QToolTip::hideText(); }
};

TEST_P(ListBoxHint, ACutRowShowsItsWholeTextAndAFittingRowNone)
{
    auto box = std::make_unique<TListBox>(nullptr);
    box->SetBounds(0, 0, 100, 80);
    box->Items()->Add("x");
    box->Items()->Add(Utf8ToCp932Lossy(GetParam().text));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const auto tip = restMouse(box.get(), box->ItemRect(1).center());
    if (GetParam().cut) {
        ASSERT_TRUE(tip.has_value());
        EXPECT_EQ(tip->toStdString(), GetParam().text);
    } else {
        EXPECT_FALSE(tip.has_value()) << tip.value_or(QString()).toStdString();
    }
}

TEST_P(ListBoxHint, ACutCheckListItemShowsItsWholeTextAndAFittingItemNone)
{
    auto box = std::make_unique<TCheckListBox>(nullptr);
    box->SetBounds(0, 0, 100, 80);
    box->Add("x");
    box->Add(Utf8ToCp932Lossy(GetParam().text));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QWidget* viewport = box->ListWidget()->viewport();
    const QPoint at = box->ItemRect(1).center() - viewport->mapTo(box.get(), QPoint(0, 0));
    const auto tip = restMouse(viewport, at);
    if (GetParam().cut) {
        ASSERT_TRUE(tip.has_value());
        EXPECT_EQ(tip->toStdString(), GetParam().text);
    } else {
        EXPECT_FALSE(tip.has_value()) << tip.value_or(QString()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ListBoxHint, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListBoxHintRules, OwnerDrawnRowsAskTheirOwnerAndEmptySpaceHasNoTip)
{
    widgettest::ensureApplication();
    auto box = std::make_unique<TListBox>(nullptr);
    box->SetBounds(0, 0, 100, 80);
    box->SetStyle(lbOwnerDrawFixed);
    box->Items()->Add(Utf8ToCp932Lossy(Cases[3].text));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QPoint onRow = box->ItemRect(0).center();
    // The owner draws the row: the list box cannot know what is cut.
    EXPECT_FALSE(restMouse(box.get(), onRow).has_value());

    int asked = -1;
    QPoint askedAt;
    box->OnItemHint = [&](TControl*, int Index, const QPoint& P) {
        asked = Index;
        askedAt = P;
        return AnsiString("cell text");
    };
    EXPECT_EQ(restMouse(box.get(), onRow), QStringLiteral("cell text"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(askedAt, onRow);
    // Below the last row there is nothing to explain.
    asked = -1;
    EXPECT_FALSE(restMouse(box.get(), QPoint(10, 70)).has_value());
    EXPECT_EQ(asked, -1);
    QToolTip::hideText();
}

}  // namespace
