// The tools round every check list of the window, with real keys and clicks
// against the demo listing site and the database file: the keyboard focus,
// the filter, select all and none, and the counts.

#include "app/CheckListFilter.h"
#include "app/CheckListTools.h"
#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/StationListSource.h"
#include "app/Sjis.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <set>

using namespace apptest;

namespace {

// Replaces the application's error handler for one test.
class CaughtErrors {
public:
    // The initializer saves the current handler before the body replaces it, so saved_ holds the
    // old one. The destructor puts it back.
    CaughtErrors() : saved_(Application->OnException)
    {
        // The lambda keeps a pointer to this object, so the object must stay in place for as long
        // as its handler is installed.
        Application->OnException = [this](const AnsiString& Message) { messages.push_back(Message); };
    }
    ~CaughtErrors() { Application->OnException = saved_; }
    std::vector<std::string> messages;

private:
    TExceptionEvent saved_;
};

// Types Text into the filter box key by key, as an input method commits it.
void type(TCheckListFilter* Filter, const QString& Text)
{
    // Kana and full-width letters have no key code, so each event carries Key_unknown and the
    // character as its text, which is what the line edit inserts. "ＮＨＫ" becomes three pairs of
    // press and release. The events are sent, not posted, so the text is complete when this
    // returns. They go straight to the line edit, which need not have the focus.
    for (const QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Filter->LineEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Filter->LineEdit(), &release);
    }
}

void pressKey(QWidget* Target, Qt::Key Key)
{
    QTest::keyClick(Target, Key);
}

// ShownItems() gives places in the whole list, and these are the indexes Strings() takes. The
// captions are CP932 and are converted so that they compare with the UTF-8 literals and database
// rows.
std::vector<std::string> shownNames(const TCheckListBox* List)
{
    std::vector<std::string> names;
    for (int i : List->ShownItems())
        names.push_back(Cp932ToUtf8Lossy(List->Strings(i)));
    return names;
}

enum class Kind { Region, Terrestrial, BS };
enum class Act { Space, Box };

// The name also becomes the last part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct FocusCase {
    const char* name;
    Kind kind;
    Act act;
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListTools : public AppTest {
protected:
    TFrameConfigStations* bs() const { return frame()->FrameBS; }

    // Waits for every list that loads by itself, so a later rise in the site's request count comes
    // from what the test does. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void openAll()
    {
        openWindow();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        PUMP_UNTIL(isShown(area()->TSList) && isShown(bs()->TSList) && isShown(frame()->FrameCS->TSList) &&
                   isShown(frame()->FrameE2->TSList));
    }

    // The terrestrial stations depend on a region, so their list shows only after one is chosen.
    // The click is on the text, not on the tick box.
    void selectRegion(int Index)
    {
        clickText(area()->ChkLbox, Index);
        PUMP_UNTIL(isShown(stations()->TSList));
    }

    void showTab(TTabSheet* Page) { frame()->PCtrl->SetActivePage(Page); }

    // Reads the database table itself, not the program's own list. A multiset keeps duplicates, so
    // a station stored twice counts as two.
    std::multiset<std::string> storedNames() const
    {
        std::multiset<std::string> names;
        for (const auto& row : sql("SELECT Name FROM TVChannel"))
            names.insert(row.at(0));
        return names;
    }

    // Every tick of a station list shows whether its station is stored.
    void expectTicksStored(const TCheckListBox* List) const
    {
        const auto stored = storedNames();
        // A ticked station must be stored exactly once: a second copy makes the count 2 and fails,
        // as a missing row does. Stations are matched by name.
        for (int i = 0; i < List->Count(); ++i)
            EXPECT_EQ(List->Checked(i), stored.count(Cp932ToUtf8Lossy(List->Strings(i))) == 1) << "item " << i;
    }

    std::string countText(const TCheckListTools* Tools) const { return Cp932ToUtf8Lossy(Tools->LabelCount->Caption()); }
};

// ListTools is already a fixture, so only the parameter interface is added. TestWithParam would
// bring in a second Test base.
class FocusByTab : public ListTools, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusByTab, ATabThenAToggleStoresWhatTheTickShows)
{
    const FocusCase& c = GetParam();
    openAll();
    TCheckListBox* list = nullptr;
    TCheckListFilter* filter = nullptr;
    switch (c.kind) {
    case Kind::Region:
        list = area()->ChkLbox;
        filter = area()->EditFilter;
        break;
    case Kind::Terrestrial:
        // Without a chosen region there would be no terrestrial list to tab into.
        selectRegion(1);
        list = stations()->ChkLbox;
        filter = stations()->EditFilter;
        break;
    case Kind::BS:
        showTab(frame()->TSBSDigital);
        list = bs()->ChkLbox;
        filter = bs()->EditFilter;
        break;
    }
    filter->setFocus(Qt::OtherFocusReason);
    pressKey(filter->LineEdit(), Qt::Key_Tab);
    ASSERT_TRUE(list->ListWidget()->hasFocus());
    // Tab gives the list the focus but selects nothing. The toggle that follows must therefore
    // pick item 0 itself, by key as well as by mouse.
    ASSERT_EQ(list->ItemIndex(), -1);
    const int requests = site->requests();
    if (c.act == Act::Space)
        pressSpace(list);
    else
        clickBox(list, 0);
    EXPECT_EQ(list->ItemIndex(), 0);

    // A region's tick is not the user's to set, so this case checks the effects of choosing it and
    // ends before the storing checks. Item 0 must lead to the first dumped area, a new request and
    // no stored row.
    if (c.kind == Kind::Region) {
        // The region is chosen: its stations load; its tick stays derived.
        EXPECT_FALSE(list->Checked(0));
        PUMP_UNTIL(isShown(stations()->TSList));
        EXPECT_GT(site->requests(), requests);
        EXPECT_EQ(stations()->Source()->Region(), dumpedAreas().at(0).areaStr);
        EXPECT_TRUE(sql("SELECT * FROM TVChannel").empty());
        return;
    }
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(storedNames().size(), 1u);
    expectTicksStored(list);
    // The same key again unticks and deletes.
    if (c.act == Act::Space)
        pressSpace(list);
    else
        clickBox(list, 0);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(channelRows(), 0);
}

// The last argument names each test after its case, such as RegionSpace, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Lists, FocusByTab,
                         ::testing::Values(FocusCase{"RegionSpace", Kind::Region, Act::Space},
                                           FocusCase{"RegionBox", Kind::Region, Act::Box},
                                           FocusCase{"TerrestrialSpace", Kind::Terrestrial, Act::Space},
                                           FocusCase{"TerrestrialBox", Kind::Terrestrial, Act::Box},
                                           FocusCase{"BsSpace", Kind::BS, Act::Space},
                                           FocusCase{"BsBox", Kind::BS, Act::Box}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST_F(ListTools, AtStartTheRegionListHasTheFocusAndTabGoesInVisualOrder)
{
    openAll();
    EXPECT_EQ(QApplication::focusWidget(), area()->ChkLbox->ListWidget());

    // Each page: filter, list, then the buttons beneath.
    const auto walk = [](std::vector<QWidget*> order) {
        // The first widget gets the focus directly, so three widgets take two Tab presses. Each
        // key goes to whatever has the focus at that moment, so one wrong stop shifts the steps
        // after it.
        order.front()->setFocus(Qt::OtherFocusReason);
        for (size_t i = 1; i < order.size(); ++i) {
            pressKey(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
        }
    };
    walk({area()->EditFilter->LineEdit(), area()->ChkLbox->ListWidget(), area()->BtnRefresh->Button()});
    showTab(frame()->TSBSDigital);
    walk({bs()->EditFilter->LineEdit(), bs()->ChkLbox->ListWidget(), bs()->BtnRefresh->Button(),
          bs()->Tools->BtnAll->Button(), bs()->Tools->BtnNone->Button()});
}

TEST_F(ListTools, TheFilterFoldsWidthKanaAndCaseAndEscapeClearsIt)
{
    openAll();
    showTab(frame()->TSCs);
    TFrameConfigStations* cs = frame()->FrameCS;
    const int all = cs->ChkLbox->Count();
    // The CS list holds "チャンネル" in full-width katakana and "ﾁｬﾝﾈﾙ" in half-width.
    std::vector<std::string> expected;
    // The expected names come from a plain search for the two spellings, without the folding under
    // test.
    for (int i = 0; i < all; ++i) {
        const std::string name = Cp932ToUtf8Lossy(cs->ChkLbox->Strings(i));
        if (name.find("チャンネル") != std::string::npos || name.find("ﾁｬﾝﾈﾙ") != std::string::npos)
            expected.push_back(name);
    }
    // Guards against an empty expectation, which a filter that hides everything would meet.
    ASSERT_GE(expected.size(), 2u);
    // Escape must empty the box before the next spelling, or the new text would be added to the
    // old.
    for (const QString& typed : {QStringLiteral("ﾁｬﾝﾈﾙ"), QStringLiteral("ちゃんねる"), QStringLiteral("チャンネル")}) {
        cs->EditFilter->setFocus(Qt::OtherFocusReason);
        type(cs->EditFilter, typed);
        EXPECT_EQ(shownNames(cs->ChkLbox), expected) << typed.toStdString();
        pressKey(cs->EditFilter->LineEdit(), Qt::Key_Escape);
        EXPECT_TRUE(cs->EditFilter->LineEdit()->text().isEmpty());
        EXPECT_EQ(cs->ChkLbox->ShownCount(), all);
    }
    // Full-width letters, any case: "ＮＨＫ" in the BS list.
    showTab(frame()->TSBSDigital);
    for (const QString& typed : {QStringLiteral("nhk"), QStringLiteral("ＮＨＫ"), QStringLiteral("Nhk")}) {
        type(bs()->EditFilter, typed);
        EXPECT_EQ(bs()->ChkLbox->ShownCount(), 3) << typed.toStdString();
        pressKey(bs()->EditFilter->LineEdit(), Qt::Key_Escape);
    }
    EXPECT_EQ(cs->EditFilter->LineEdit()->placeholderText(), QStringLiteral("絞り込み"));
}

TEST(ListFilter, HalfWidthHiraganaAndKatakanaNarrowToTheSameItems)
{
    // This test opens no window, so the application object must be made before the first widget.
    ensureApplication();
    TCheckListBox list(nullptr);
    TCheckListFilter filter(nullptr, &list);
    // The first three names fold to text that starts with エヌ. ＮＨＫ folds to nhk, which is not its
    // reading in kana, and エム shares only the first kana, so items 3 to 5 stay hidden.
    const char* names[] = {"エヌエイチケイ", "ｴﾇｼﾞｰ", "えぬ放送", "テレビ", "ＮＨＫ", "エム"};
    for (const char* name : names)
        list.AddObject(Sjis(name), nullptr);
    for (const QString& typed : {QStringLiteral("ｴﾇ"), QStringLiteral("えぬ"), QStringLiteral("エヌ")}) {
        type(&filter, typed);
        EXPECT_EQ(list.ShownItems(), (std::vector<int>{0, 1, 2})) << typed.toStdString();
        pressKey(filter.LineEdit(), Qt::Key_Escape);
        EXPECT_EQ(list.ShownCount(), 6);
    }
}

TEST_F(ListTools, TicksUnderAFilterStoreTheirOwnStation)
{
    openAll();
    showTab(frame()->TSBSDigital);
    TCheckListBox* list = bs()->ChkLbox;
    type(bs()->EditFilter, QStringLiteral("ＢＳフジ"));
    ASSERT_EQ(list->ShownCount(), 1);
    // The only row shown is row 0 of the view, while item is the station's place in the whole
    // list. It stays valid after the filter is cleared, as the last check needs.
    const int item = list->ShownItems().front();
    clickBox(list, item);
    EXPECT_EQ(storedNames(), (std::multiset<std::string>{"ＢＳフジ"}));
    pressKey(bs()->EditFilter->LineEdit(), Qt::Key_Escape);
    expectTicksStored(list);
    EXPECT_TRUE(list->Checked(item));
}

TEST_F(ListTools, SelectAllAndNoneActOnTheShownStationsOnly)
{
    openAll();
    showTab(frame()->TSBSDigital);
    TCheckListBox* list = bs()->ChkLbox;
    const int all = list->Count();
    EXPECT_EQ(countText(bs()->Tools), "0 / " + std::to_string(all) + " 局を選択");
    type(bs()->EditFilter, QStringLiteral("ＮＨＫ"));
    const std::vector<std::string> shown = shownNames(list);
    ASSERT_EQ(shown.size(), 3u);
    clickButton(bs()->Tools->BtnAll);
    EXPECT_EQ(storedNames(), std::multiset<std::string>(shown.begin(), shown.end()));
    // Both numbers cover the shown stations only: 3 / 3 under the filter, then 3 out of the whole
    // list once Escape clears it.
    EXPECT_EQ(countText(bs()->Tools), "3 / 3 局を選択");
    EXPECT_EQ(channelRows(), 3);
    pressKey(bs()->EditFilter->LineEdit(), Qt::Key_Escape);
    expectTicksStored(list);
    EXPECT_EQ(countText(bs()->Tools), "3 / " + std::to_string(all) + " 局を選択");

    // Select all again stores no second copy; none under another filter leaves these.
    clickButton(bs()->Tools->BtnAll);
    // Three stations were stored already. Second copies of them would make this all + 3, since the
    // multiset keeps duplicates.
    EXPECT_EQ(storedNames().size(), static_cast<size_t>(all));
    type(bs()->EditFilter, QStringLiteral("ＢＳ"));
    const auto bsShown = list->ShownItems();
    clickButton(bs()->Tools->BtnNone);
    // Runs with the filter still on and goes through the whole list, so hidden stations must keep
    // their ticks and shown ones must have lost theirs.
    expectTicksStored(list);
    EXPECT_EQ(storedNames().size(), static_cast<size_t>(all) - bsShown.size());
    EXPECT_EQ(countText(bs()->Tools), "0 / " + std::to_string(bsShown.size()) + " 局を選択");
}

TEST_F(ListTools, AFailedSelectAllStoresNothingAndPutsEveryTickBack)
{
    openAll();
    showTab(frame()->TSBSDigital);
    TCheckListBox* list = bs()->ChkLbox;
    clickBox(list, 0);  // one stored before
    // The rowid is compared along with the name, so a row left behind or renumbered shows up as
    // well as a missing one.
    const auto before = sql("SELECT rowid, Name FROM TVChannel ORDER BY rowid");
    // The third station refuses to be stored.
    const std::string refused = Cp932ToUtf8Lossy(list->Strings(3));
    // Item 0 is stored already, so item 3 is the third still to be added, after items 1 and 2.
    // RAISE(ABORT) undoes only the statement that failed; rows added by earlier statements go only
    // if the whole action is rolled back.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON TVChannel WHEN NEW.Name = '" + refused +
         "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    CaughtErrors errors;
    clickButton(bs()->Tools->BtnAll);
    // One message for the whole action, not one for each station.
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(sql("SELECT rowid, Name FROM TVChannel ORDER BY rowid"), before);
    expectTicksStored(list);
    EXPECT_EQ(countText(bs()->Tools), "1 / " + std::to_string(list->Count()) + " 局を選択");
    EXPECT_EQ(channelRows(), 1);
}

TEST_F(ListTools, CountsFollowTicksFiltersAndDeletesElsewhere)
{
    openAll();
    selectRegion(0);
    TCheckListBox* list = stations()->ChkLbox;
    TCheckListTools* tools = stations()->Tools;
    const std::string all = std::to_string(list->Count());
    EXPECT_EQ(countText(tools), "0 / " + all + " 局を選択");
    clickBox(list, 0);
    clickBox(list, 1);
    EXPECT_EQ(countText(tools), "2 / " + all + " 局を選択");
    clickBox(list, 1);
    EXPECT_EQ(countText(tools), "1 / " + all + " 局を選択");
    // A filter that hides the ticked station.
    type(stations()->EditFilter, QString::fromStdString(Cp932ToUtf8Lossy(list->Strings(1))));
    // The ticked item 0 is hidden by the name of item 1, so it no longer counts, though it is
    // still stored.
    EXPECT_EQ(countText(tools), "0 / " + std::to_string(list->ShownCount()) + " 局を選択");
    pressKey(stations()->EditFilter->LineEdit(), Qt::Key_Escape);
    // The station deleted from the stored list (as the channel panel does) loses its tick here.
    DM->TvBroadcastItems()->Delete(0);
    // No click on this list: the tick and the count must follow the change in the stored list by
    // themselves.
    EXPECT_FALSE(list->Checked(0));
    EXPECT_EQ(countText(tools), "0 / " + all + " 局を選択");
}

TEST_F(ListTools, TheRegionColumnGrowsWithTheWindowUpToItsLongestName)
{
    openAll();
    // From the smallest size: a first start opens wider.
    form->resize(form->minimumSize());
    testsupport::pumpFor(std::chrono::milliseconds(50));
    selectRegion(0);
    TGroupBox* column = area()->GroupBox1;
    TCheckListBox* regions = area()->ChkLbox;
    // Measured at the smallest size with a region chosen, so that every later width can be
    // compared with the designed layout.
    const QSize initial = form->size();
    const int stationListWidth = stations()->ChkLbox->Width();
    EXPECT_EQ(column->Width(), 97);
    EXPECT_EQ(area()->GBoxCh->Left(), 100);

    const auto resizeTo = [&](QSize size) {
        form->resize(size);
        testsupport::pumpFor(std::chrono::milliseconds(50));
    };
    resizeTo(initial + QSize(20, 80));
    // The column takes half of the extra width: 20 more pixels give 97 + 10 = 107, and the station
    // box then starts at 107 + 3 = 110. The other 10 go to the station list.
    EXPECT_EQ(column->Width(), 97 + 10);
    EXPECT_EQ(area()->GBoxCh->Left(), column->Width() + 3);
    // QRect::right() is left + width - 1, so this means the box ends on the page's last pixel.
    EXPECT_EQ(area()->GBoxCh->geometry().right(), area()->TSList->width() - 1);
    EXPECT_EQ(regions->Width(), column->Width() - 12);
    // The station list fills its box as well.
    EXPECT_EQ(stations()->ChkLbox->Width(), stationListWidth + 10);

    // Far wider: the column stops where the longest name fits.
    resizeTo(initial + QSize(1200, 80));
    const int widest = column->Width();
    // Half of 1200 would add 600, so a width below 697 shows that the column stopped growing
    // early.
    EXPECT_LT(widest, 97 + 600);
    const QFontMetrics metrics(regions->font());
    // The space left for a name runs from the right edge of the tick box to the end of the
    // viewport.
    const int room = regions->ListWidget()->viewport()->width() - regions->CheckRect(0).right();
    for (int i = 0; i < regions->Count(); ++i)
        EXPECT_LE(metrics.horizontalAdvance(regions->Text(i)), room) << "region " << i;
    resizeTo(initial + QSize(1400, 80));
    // Another 200 pixels change nothing, so the width is a real limit and not a smaller share of
    // the growth.
    EXPECT_EQ(column->Width(), widest);

    // Back at the default size, the designed layout.
    resizeTo(initial);
    EXPECT_EQ(column->Width(), 97);
    EXPECT_EQ(area()->GBoxCh->Left(), 100);
    EXPECT_EQ(stations()->ChkLbox->Width(), stationListWidth);
}

}  // namespace
