// The stored-stations list sorted by a click on a column's header: names as Japanese
// readers order them (not by their code page 932 bytes), the kind in the order of the
// tabs, either way round, with the arrow on the sorted column; and the order kept while
// stations come and go.

#include "listview/PanelDBListTvBroadcast.h"

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "listview/StationSort.h"
#include "platform/core/CodePage.h"
#include "testsupport/TestSupport.h"

#include "ListViewTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

AnsiString sjis(const std::string& utf8) { return Utf8ToCp932Lossy(utf8); }

struct Station {
    const char* name;
    int kind;
    const char* area;
    const char* genre;
};

// Stored in this order; byte order of the names would be the same but for the kana.
const Station Stations[] = {
    {"テレビ東京", 0, "13", "地上波"},
    {"BS朝日", 1, "13", "BSデジタル"},
    {"東京MX", 0, "13", "地上波"},
    {"ｱﾆﾒｯｸｽ", 2, "01", "CS"},
    {"ＢＳ日テレ", 1, "27", "BSデジタル"},
    {"大阪放送", 0, "27", "地上波"},
    {"あさひ", 3, "01", "CS"},
    {"WOWOW", 1, "27", "BSデジタル"},
};

struct SortCase {
    const char* what;
    int column;
    bool descending;
    std::vector<std::string> names;  // the rows' names, top to bottom
};

const SortCase Cases[] = {
    // Latin before kana before kanji; full- and half-width Latin side by side; kana in
    // 五十音 order whatever its form; kanji by reading (大 だい before 東 とう).
    {"name ascending", 2, false,
     {"BS朝日", "ＢＳ日テレ", "WOWOW", "あさひ", "ｱﾆﾒｯｸｽ", "テレビ東京", "大阪放送", "東京MX"}},
    {"name descending", 2, true,
     {"東京MX", "大阪放送", "テレビ東京", "ｱﾆﾒｯｸｽ", "あさひ", "WOWOW", "ＢＳ日テレ", "BS朝日"}},
    // Terrestrial, BS, CS, E2; stations of one kind keep their stored order.
    {"kind ascending", 0, false,
     {"テレビ東京", "東京MX", "大阪放送", "BS朝日", "ＢＳ日テレ", "WOWOW", "ｱﾆﾒｯｸｽ", "あさひ"}},
    {"kind descending", 0, true,
     {"あさひ", "ｱﾆﾒｯｸｽ", "BS朝日", "ＢＳ日テレ", "WOWOW", "テレビ東京", "東京MX", "大阪放送"}},
    // 大阪 (おおさか, 大 だい) before 東京 (とうきょう) before 北海道 (ほっかいどう).
    {"region ascending", 1, false,
     {"ＢＳ日テレ", "大阪放送", "WOWOW", "テレビ東京", "BS朝日", "東京MX", "ｱﾆﾒｯｸｽ", "あさひ"}},
    {"region descending", 1, true,
     {"ｱﾆﾒｯｸｽ", "あさひ", "テレビ東京", "BS朝日", "東京MX", "ＢＳ日テレ", "大阪放送", "WOWOW"}},
    {"genre ascending", 3, false,
     {"BS朝日", "ＢＳ日テレ", "WOWOW", "ｱﾆﾒｯｸｽ", "あさひ", "テレビ東京", "東京MX", "大阪放送"}},
    {"genre descending", 3, true,
     {"テレビ東京", "東京MX", "大阪放送", "ｱﾆﾒｯｸｽ", "あさひ", "BS朝日", "ＢＳ日テレ", "WOWOW"}},
};

class StationSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lvtest::ensureApplication();
        DM = new TDM;
        for (const auto& [code, name] : {std::pair{"13", "東京"}, {"27", "大阪"}, {"01", "北海道"}}) {
            TDBTvLocalAreaItem area;
            area.AreaStr = code;
            area.Name = sjis(name);
            DM->TvLocalAreaItems()->Add(&area);
        }
        int no = 1;
        for (const Station& s : Stations)
            store(no++, s);
        panel = new TPanelDBListTvBroadcast(nullptr);
        panel->SetBounds(0, 0, 560, 300);
        lvtest::showAndWait(panel);
        panel->Start();
    }
    void TearDown() override
    {
        delete panel;
        delete DM;
        DM = nullptr;
    }

    void store(int no, const Station& s)
    {
        TDBTvBroadcastItem record;
        record.ChannelNo = no;
        record.ChannelEx = -1;
        record.Name = sjis(s.name);
        record.ModeInt = s.kind;
        record.AreaStr = s.area;
        record.GenreName = sjis(s.genre);
        ASSERT_NE(DM->TvBroadcastItems()->Add(&record), nullptr);
    }

    void clickHeader(int column)
    {
        TPanel* cell = panel->ListView->PanelColumns->Panel(column);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(cell->width() / 2, cell->height() / 2));
    }

    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < panel->ListView->Items->Count(); ++i)
            out.push_back(Cp932ToUtf8Lossy(
                static_cast<TDBTvBroadcastItem*>(panel->ListView->Items->Items(i)->Data)->Name));
        return out;
    }
    std::string caption(int column) const
    {
        return Cp932ToUtf8Lossy(panel->ListView->Columns->Items(column)->Caption());
    }

    testsupport::TempDir dir;
    testsupport::EnvValue xdg{"XDG_DATA_HOME", dir.str()};
    TPanelDBListTvBroadcast* panel = nullptr;
};

TEST_F(StationSortTest, AClickOnAHeaderSortsByItsColumnAndAgainTheOtherWay)
{
    const std::vector<std::string> captions = {"放送種別", "地域", "放送局名", "ジャンル"};
    for (const SortCase& c : Cases) {
        SCOPED_TRACE(c.what);
        // From the stored order: one click ascending, a second descending.
        panel->SetSort({});
        clickHeader(c.column);
        if (c.descending)
            clickHeader(c.column);
        EXPECT_EQ(panel->Sort(), (TStationSort{c.column, c.descending}));
        EXPECT_EQ(rowNames(), c.names);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(caption(i), i == c.column ? captions[static_cast<std::size_t>(i)] + (c.descending ? " ▼" : " ▲")
                                                : captions[static_cast<std::size_t>(i)]);
    }
}

TEST_F(StationSortTest, TheOrderHoldsAsStationsComeAndGoAndTheSelectionStays)
{
    clickHeader(2);
    ASSERT_EQ(rowNames(), Cases[0].names);
    panel->SetItemIndex(3);  // あさひ
    store(20, {"かながわ", 0, "13", "地上波"});
    std::vector<std::string> expected = Cases[0].names;
    expected.insert(expected.begin() + 5, "かながわ");  // after ｱﾆﾒｯｸｽ, before テレビ東京
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(Cp932ToUtf8Lossy(panel->SelectedStation()->Name), "あさひ");
    TDBTvBroadcastItems* list = DM->TvBroadcastItems();
    list->Remove(list->Items(0));  // テレビ東京
    expected.erase(expected.begin() + 6);
    EXPECT_EQ(rowNames(), expected);
    // Many at once: the one bulk notice sorts too.
    std::vector<const TDBListItem*> gone = {list->Items(0), list->Items(1)};  // BS朝日, 東京MX
    list->RemoveMany(gone);
    expected.erase(std::find(expected.begin(), expected.end(), "BS朝日"));
    expected.erase(std::find(expected.begin(), expected.end(), "東京MX"));
    EXPECT_EQ(rowNames(), expected);
}

TEST(StationSort, NextOrderAfterAClick)
{
    struct {
        TStationSort from;
        int column;
        TStationSort to;
    } cases[] = {
        {{}, 2, {2, false}},
        {{2, false}, 2, {2, true}},
        {{2, true}, 2, {2, false}},
        {{2, true}, 1, {1, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextStationSort(c.from, c.column), c.to) << c.from.Column << c.from.Descending << " " << c.column;
}

}  // namespace
