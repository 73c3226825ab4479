// Steps taken back and done again on the shown window, by their keys (Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+Y) against the demo listing site and a real database file: every
// column of a row comes back as it was, also those another program set; すべて選択 and
// すべて解除 go back in one transaction; a station the site no longer lists, removed by
// its 削除 button, comes back; fifty steps go back and forth in order; a row
// another program changed meanwhile is left alone, and a store that fails changes nothing.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/CheckListTools.h"
#include "app/KeptListBar.h"
#include "app/KeptStations.h"
#include "app/StoreSteps.h"
#include "app/tests/support/AppTest.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/CodePage.h"
#include "platform/database/Connection.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "testsupport/XKeys.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <string>
#include <vector>

using namespace apptest;

namespace {

// Every column of TVChannel, each as SQLite quotes it: type and value, so that two equal
// texts mean byte-identical rows.
const char* const ExactRows =
    "SELECT quote(ChannelNo), quote(ChannelEx), quote(Name), quote(Enabled), quote(PageNo), quote(ModeInt), "
    "quote(AreaStr), quote(ExtensionIndex), quote(Extended), quote(ExtendTime), quote(UseTvGuide), "
    "quote(UseCsAnalog), quote(UseCsDigital), quote(UseBsDigital), quote(BsAnalog), quote(IndexNo), "
    "quote(GenreName) FROM TVChannel ORDER BY ChannelNo, Name";

class StoreStepsScreen : public AppTest {
protected:
    ~StoreStepsScreen() override { restoreErrors(); }

    TCheckListBox* list() const { return stations()->ChkLbox; }
    TStoreSteps* steps() const { return frame()->Steps; }

    // The window on screen and active, the regions listed, region 0's stations shown.
    void openWithStations()
    {
        openWindow();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        PUMP_UNTIL(isShown(area()->TSList));
        clickText(area()->ChkLbox, 0);
        PUMP_UNTIL(isShown(stations()->TSList));
        ASSERT_GE(list()->Count(), 6);
    }

    // A real key press on the X server, reaching the widget that has the focus; waits until
    // the program has handled it: the steps moved, or the user was told why not.
    void press(const std::string& combo)
    {
        const int position = steps()->Position();
        const std::size_t told = errors_.size();
        keys.key(combo);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return steps()->Position() != position || errors_.size() != told; },
                                           std::chrono::seconds(5)))
            << combo << " was not handled";
    }

    std::vector<std::vector<std::string>> rows() const { return sql(ExactRows); }

    // Messages the program shows, kept instead of failing the test.
    void catchErrors()
    {
        Application->OnException = [this](const AnsiString& Message) { errors_.push_back(Cp932ToUtf8Lossy(Message)); };
    }
    void restoreErrors()
    {
        if (Application)
            Application->OnException = [](const AnsiString& Message) {
                ADD_FAILURE() << "unhandled error: " << Message;
            };
    }

    std::vector<std::string> errors_;
    testsupport::XKeys keys;
};

struct TakenCase {
    const char* what;
    bool byPanel;  // the Delete key on the station list, else an untick
    const char* step;
};

TEST_F(StoreStepsScreen, AnUntickOrADeleteGoesBackWithEveryColumnAsItWas)
{
    const TakenCase cases[] = {
        {"untick", false, " の登録解除"},
        {"panel delete", true, " の削除"},
    };
    openWithStations();
    for (const TakenCase& c : cases) {
        SCOPED_TRACE(c.what);
        clickBox(list(), 0);
        ASSERT_EQ(channelRows(), 1);
        const std::string name = Cp932ToUtf8Lossy(list()->Strings(0));
        // Columns the rest of the programme guide keeps, set behind the program's back.
        exec("UPDATE TVChannel SET Enabled = 1, ExtendTime = 90, IndexNo = 7, ExtensionIndex = 3, BsAnalog = 1;");
        const auto before = rows();
        ASSERT_EQ(before.size(), 1u);
        if (c.byPanel) {
            frame()->PanelChannels->ListView->ListBox->setFocus();
            frame()->PanelChannels->SetItemIndex(0);
            press("Delete");
        } else {
            clickBox(list(), 0);
        }
        EXPECT_TRUE(rows().empty());
        EXPECT_FALSE(list()->Checked(0));
        EXPECT_EQ(steps()->ActionUndo->text().toStdString(), "元に戻す: " + name + c.step);
        EXPECT_EQ(frame()->PanelChannels->BtnUndo->accessibleName().toStdString(), "元に戻す: " + name + c.step);

        press("ctrl+z");
        EXPECT_EQ(rows(), before);
        EXPECT_TRUE(list()->Checked(0));
        EXPECT_TRUE(area()->ChkLbox->Checked(0));
        EXPECT_EQ(channelRows(), 1);
        EXPECT_EQ(steps()->ActionRedo->text().toStdString(), "やり直し: " + name + c.step);

        // Clean up for the next case, as one more step.
        clickBox(list(), 0);
        ASSERT_TRUE(rows().empty());
    }
}

TEST_F(StoreStepsScreen, ATickGoesBackAndComesAgainByEitherRedoKey)
{
    openWithStations();
    clickBox(list(), 2);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    for (const char* redo : {"ctrl+shift+z", "ctrl+y"}) {
        SCOPED_TRACE(redo);
        press("ctrl+z");
        EXPECT_TRUE(rows().empty());
        EXPECT_FALSE(list()->Checked(2));
        EXPECT_FALSE(area()->ChkLbox->Checked(0));
        EXPECT_EQ(channelRows(), 0);
        press(redo);
        EXPECT_EQ(rows(), stored);
        EXPECT_TRUE(list()->Checked(2));
        EXPECT_EQ(channelRows(), 1);
    }
}

TEST_F(StoreStepsScreen, SelectAllAndSelectNoneGoBackAsOneStepInOneTransaction)
{
    openWithStations();
    clickBox(list(), 1);
    exec("UPDATE TVChannel SET ExtendTime = 15, IndexNo = 4;");
    const auto before = rows();
    clickButton(stations()->Tools->BtnAll);
    const auto all = rows();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(list()->Count()));
    EXPECT_EQ(steps()->ActionUndo->text().toStdString(),
              "元に戻す: すべて選択（" + std::to_string(list()->Count() - 1) + " 局）");
    press("ctrl+z");
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(ticks(list())[1], true);
    EXPECT_EQ(channelRows(), 1);
    press("ctrl+y");
    EXPECT_EQ(rows(), all);

    // すべて解除, then its step back failing half-way: a row that may not go in stops the
    // whole transaction, and nothing of it stays.
    clickButton(stations()->Tools->BtnNone);
    EXPECT_TRUE(rows().empty());
    exec("CREATE TRIGGER refuse BEFORE INSERT ON TVChannel WHEN NEW.ChannelNo = " + all[3][0] +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    catchErrors();
    press("ctrl+z");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(channelRows(), 0);
    EXPECT_EQ(ticks(list()), std::vector<bool>(static_cast<std::size_t>(list()->Count()), false));
    exec("DROP TRIGGER refuse;");
    press("ctrl+z");
    EXPECT_EQ(rows(), all);
    EXPECT_EQ(channelRows(), list()->Count());
}

TEST_F(StoreStepsScreen, FiftyStepsGoBackAndForthInOrder)
{
    openWithStations();
    const int n = list()->Count();
    std::vector<std::vector<std::vector<std::string>>> states{rows()};
    for (int step = 0; step < 50; ++step) {
        clickBox(list(), (step * 7) % n);
        states.push_back(rows());
    }
    for (int step = 50; step > 0; --step) {
        press("ctrl+z");
        ASSERT_EQ(rows(), states[static_cast<std::size_t>(step - 1)]) << "back to " << step - 1;
    }
    EXPECT_FALSE(steps()->CanUndo());
    for (int step = 1; step <= 50; ++step) {
        press(step % 2 ? "ctrl+y" : "ctrl+shift+z");
        ASSERT_EQ(rows(), states[static_cast<std::size_t>(step)]) << "forward to " << step;
    }
    EXPECT_FALSE(steps()->CanRedo());
}

TEST_F(StoreStepsScreen, AGoneStationRemovedByItsButtonComesBackWithEveryColumn)
{
    openWindow();
    TFrameConfigStations* bs = frame()->FrameBS;
    PUMP_UNTIL(isShown(bs->TSList));
    clickBox(bs->ChkLbox, 1);
    clickBox(bs->ChkLbox, 2);
    exec("UPDATE TVChannel SET Enabled = 1, ExtendTime = 45, IndexNo = 5, ExtensionIndex = 2;");
    const auto before = rows();
    ASSERT_EQ(before.size(), 2u);
    closeWindow();

    // The site dropped the third station (103ch) and renamed the second.
    site->control("changed=1");
    openWindow();
    bs = frame()->FrameBS;
    frame()->PCtrl->SetActivePage(frame()->TSBSDigital);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PUMP_UNTIL(isShown(bs->TSList));
    TKeptListBar* bar = bs->Kept()->Bar();
    ASSERT_EQ(bar->GoneCount(), 2);
    ASSERT_NE(bar->GoneText(1).find("(103ch)"), std::string::npos);
    const std::string removed = Cp932ToUtf8Lossy(bs->Kept()->Bar()->GoneText(1));

    // Its 削除 button, reached by the keyboard and pressed with Space.
    bar->RemoveButton(1)->Button()->setFocus();
    PUMP_UNTIL(bar->RemoveButton(1)->Button()->hasFocus());
    press("space");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TVChannel WHERE ChannelNo = 103"), (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(bar->GoneCount(), 1);
    EXPECT_NE(steps()->ActionUndo->text().toStdString().find("掲載終了の "), std::string::npos)
        << steps()->ActionUndo->text().toStdString();

    press("ctrl+z");
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(channelRows(), 2);
    EXPECT_EQ(bar->GoneCount(), 2) << removed << " is offered for removal again";
    press("ctrl+y");
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(bar->GoneCount(), 1);
}

struct MeanwhileCase {
    const char* what;
    bool untick;  // the step is an untick (else a tick)
};

TEST_F(StoreStepsScreen, ARowAnotherProgramChangedMeanwhileIsNotOverwritten)
{
    const MeanwhileCase cases[] = {
        {"ticked row changed", false},
        {"unticked row stored again", true},
    };
    openWithStations();
    catchErrors();
    int station = 0;
    for (const MeanwhileCase& c : cases) {
        SCOPED_TRACE(c.what);
        clickBox(list(), station);
        const auto key = sql("SELECT ChannelNo, ChannelEx, quote(Name) FROM TVChannel");
        ASSERT_EQ(key.size(), 1u);
        if (c.untick) {
            clickBox(list(), station);
            // Stored again by another program, with a value of its own.
            exec("INSERT INTO TVChannel(ChannelNo, ChannelEx, Name, IndexNo) VALUES (" + key[0][0] + ", " +
                 key[0][1] + ", " + key[0][2] + ", 9);");
        } else {
            exec("UPDATE TVChannel SET ExtendTime = 30;");
        }
        const auto before = rows();
        const bool ticked = list()->Checked(station);
        errors_.clear();
        press("ctrl+z");
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("別のプログラム"), std::string::npos) << errors_[0];
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(list()->Checked(station), ticked);
        // The step stays where it was, to be tried again.
        EXPECT_TRUE(steps()->CanUndo());
        exec("DELETE FROM TVChannel;");
        ++station;
    }
}

TEST_F(StoreStepsScreen, AStoreThatFailsDuringUndoLeavesRowsAndTicks)
{
    openWithStations();
    clickBox(list(), 0);
    clickBox(list(), 1);
    clickBox(list(), 1);
    const auto before = rows();
    const auto tickedBefore = ticks(list());
    catchErrors();
    {
        // Another program holds the file's write lock.
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(databaseFile().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        TDBSharedBusyWait noWait(0);
        press("ctrl+z");
        sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(ticks(list()), tickedBefore);
    EXPECT_EQ(channelRows(), 1);
    // Free again: the same step goes back.
    press("ctrl+z");
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(list()->Checked(1));
}

}  // namespace
