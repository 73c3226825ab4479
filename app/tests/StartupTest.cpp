// The program's run as a whole: the message loop, closing the window, a start
// that cannot read the stored lists, a long stored list read after the first
// paint, and errors of the stored lists reported by the application's
// default handler.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/Program.h"
#include "app/StoreSteps.h"
#include "app/WindowSettings.h"
#include "app/tests/support/AppTest.h"
#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"

#include <QApplication>
#include <QEvent>
#include <QTabBar>
#include <QTimer>

#include <filesystem>
#include <functional>

using namespace apptest;

namespace {

TFormLindora* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFormLindora*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// Replaces the application's error handler for one test.
class CaughtErrors {
public:
    CaughtErrors() : saved_(Application->OnException)
    {
        Application->OnException = [this](const AnsiString& Message) { messages.push_back(Message); };
    }
    ~CaughtErrors() { Application->OnException = saved_; }
    std::vector<std::string> messages;

private:
    TExceptionEvent saved_;
};

// Stations enough for a stored file of over 1 MiB, which the program's own
// start reads after its window's first paint.
constexpr int LongList = 40000;

class Startup : public AppTest {
protected:
    // Stores LongList stations behind the program's back.
    void storeLongList() const
    {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(LongList) +
           ") INSERT INTO TVChannel (ChannelNo, ChannelEx, Name, ModeInt) SELECT i, -1, 'Long list station ' || i, 2 FROM n");
    }
};

// What the window's stored list held when its first paint was done, and
// whether tabs were still waiting to be made.
class FirstPaintCount : public QObject {
public:
    FirstPaintCount() { qApp->installEventFilter(this); }
    ~FirstPaintCount() override { qApp->removeEventFilter(this); }
    int count = -1;
    bool pagesWaiting = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (count < 0 && Event->type() == QEvent::Paint && qobject_cast<TFormLindora*>(Watched) && DM) {
            count = DM->TvBroadcastItems()->Count();
            pagesWaiting = static_cast<TFormLindora*>(Watched)->ConfigFrame->PagesWaiting();
        }
        return false;
    }
};

// Inside the program's message loop: closes its window once Ready (given the
// shown window's frame, and free to act on it) says so, or after 30 s.
class CloseWhenReady {
public:
    explicit CloseWhenReady(std::function<bool(TFrameConfigTv*)> Ready) : ready_(std::move(Ready))
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            TFormLindora* form = shownWindow();
            if (!form)
                return;
            if (ready_(form->ConfigFrame) || ++polls_ > 3000) {
                poll_.stop();
                form->Close();
            }
        });
        poll_.start();
    }
    bool TimedOut() const { return polls_ > 3000; }

private:
    std::function<bool(TFrameConfigTv*)> ready_;
    QTimer poll_;
    int polls_ = 0;
};

TEST_F(Startup, TheWindowRunsInTheMessageLoopUntilClosed)
{
    // Inside the loop: wait for the lists, tick a station, close the window.
    const CloseWhenReady close([](TFrameConfigTv* f) {
        // The tabs behind the first are made right after the first paint.
        const bool loaded = !f->PagesWaiting() && isShown(f->FrameArea->TSList) && isShown(f->FrameBS->TSList) &&
                            isShown(f->FrameCS->TSList) && isShown(f->FrameE2->TSList);
        if (loaded) {
            f->PCtrl->SetActivePage(f->TSBSDigital);
            clickBox(f->FrameBS->ChkLbox, 0);
        }
        return loaded;
    });
    EXPECT_EQ(RunProgram(*Application), 0);
    EXPECT_FALSE(close.TimedOut()) << "the lists did not load";
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(sql("SELECT ModeInt FROM TVChannel"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(Startup, UnreadableStoredListsEndTheStartAndLeaveTheFileAsItWas)
{
    openWindow();
    PUMP_UNTIL(isShown(frame()->FrameArea->TSList));
    closeWindow();
    exec("INSERT INTO TVChannel (ChannelNo, ChannelEx, Name) VALUES ('twelve', -1, 'Bad')");
    const std::string before = testsupport::readFile(databaseFile());
    const int requests = site->requests();

    CaughtErrors errors;
    EXPECT_EQ(RunProgram(*Application), 1);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("twelve"), std::string::npos) << errors.messages[0];
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(testsupport::readFile(databaseFile()), before);
    EXPECT_EQ(site->requests(), requests);
}

TEST_F(Startup, ALongStoredListIsReadRightAfterTheWindowFirstShows)
{
    openWithRegions();
    closeWindow();
    storeLongList();
    ASSERT_GT(std::filesystem::file_size(databaseFile()), 1u << 20);

    FirstPaintCount painted;
    int shown = -1;
    const CloseWhenReady close([&](TFrameConfigTv* f) {
        if (DM->ChannelsLoaded())
            shown = f->PanelChannels->ListView->Items->Count();
        return shown > 0;
    });
    EXPECT_EQ(RunProgram(*Application), 0);
    EXPECT_EQ(painted.count, 0);
    EXPECT_EQ(shown, LongList);
    EXPECT_EQ(DM, nullptr);
}

TEST_F(Startup, UnreadableValuesInALongListEndTheRunOnceTheWindowShows)
{
    openWithRegions();
    closeWindow();
    storeLongList();
    exec("INSERT INTO TVChannel (ChannelNo, ChannelEx, Name) VALUES ('twelve', -1, 'Bad')");
    const std::string before = testsupport::readFile(databaseFile());

    CaughtErrors errors;
    FirstPaintCount painted;
    EXPECT_EQ(RunProgram(*Application), 1);
    EXPECT_EQ(painted.count, 0);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("twelve"), std::string::npos) << errors.messages[0];
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(testsupport::readFile(databaseFile()), before);
}

// The program's own start makes the tabs behind the one in front right after
// the first paint; they start their lists as if made with the window.
TEST_F(Startup, TheTabsBehindAreMadeRightAfterTheFirstPaint)
{
    openWithRegions();
    closeWindow();

    FirstPaintCount painted;
    const CloseWhenReady close([](TFrameConfigTv* f) {
        return !f->PagesWaiting() && isShown(f->FrameBS->TSList) && isShown(f->FrameCS->TSList) &&
               isShown(f->FrameE2->TSList);
    });
    EXPECT_EQ(RunProgram(*Application), 0);
    EXPECT_TRUE(painted.pagesWaiting);
    EXPECT_FALSE(close.TimedOut()) << "the satellite lists did not load";
}

// A waiting tab is made before it shows, however it comes to the front: kept
// from the last run, chosen on the tab row, or by a stored station shown.
TEST_F(Startup, AWaitingTabIsMadeBeforeItShows)
{
    openWithRegions();
    closeWindow();
    {
        TFormLindora window(nullptr, TWindowStart::ShownFirst);
        TFrameConfigTv* f = window.ConfigFrame;
        ASSERT_TRUE(f->PagesWaiting());
        f->PCtrl->TabBar()->setCurrentIndex(2);  // as a click or a screen reader's action does
        EXPECT_EQ(f->PCtrl->ActivePage(), f->TSCs);
        ASSERT_FALSE(f->PagesWaiting());
        EXPECT_EQ(f->FrameCS->Parent(), f->TSCs);
    }
    {
        TFormLindora window(nullptr, TWindowStart::ShownFirst);
        TFrameConfigTv* f = window.ConfigFrame;
        TDBTvBroadcastItem station;
        station.ChannelNo = 7;
        station.ModeInt = ModeIntOf(TBroadcastKind::E2);
        f->ShowStation(&station);
        EXPECT_EQ(f->PCtrl->ActivePage(), f->TSE2);
        EXPECT_FALSE(f->PagesWaiting());
    }
    TWindowSettings kept;
    kept.Tab = QStringLiteral("TSBSDigital");
    ASSERT_TRUE(WriteWindowSettings(kept));
    TFormLindora window(nullptr, TWindowStart::ShownFirst);
    EXPECT_EQ(window.ConfigFrame->PCtrl->ActivePage(), window.ConfigFrame->TSBSDigital);
    EXPECT_FALSE(window.ConfigFrame->PagesWaiting());
}

// A step can come before the first paint (a screen reader's action needs no
// paint): the long list is read first, so a stored station is not stored twice.
TEST_F(Startup, AStepBeforeTheLongListIsReadReadsItFirst)
{
    openWithRegions();
    closeWindow();
    storeLongList();

    TFormLindora window(nullptr, TWindowStart::ShownFirst);
    ASSERT_FALSE(DM->ChannelsLoaded());
    TDBTvBroadcastItem stored;
    stored.ChannelNo = 7;
    stored.ChannelEx = -1;
    stored.Name = "Long list station 7";
    stored.ModeInt = 2;
    EXPECT_TRUE(window.ConfigFrame->Steps->Tick(&stored));
    EXPECT_TRUE(DM->ChannelsLoaded());
    EXPECT_EQ(DM->TvBroadcastItems()->Count(), LongList);
    EXPECT_EQ(sql("SELECT count(*) FROM TVChannel"), (std::vector<std::vector<std::string>>{{std::to_string(LongList)}}));
}

TEST_F(Startup, AStoringErrorIsReportedAndTheTickPutBack)
{
    openWindow();
    TCheckListBox* list = frame()->FrameCS->ChkLbox;
    PUMP_UNTIL(isShown(frame()->FrameCS->TSList));
    frame()->PCtrl->SetActivePage(frame()->TSCs);
    exec("DROP TABLE TVChannel");

    CaughtErrors errors;
    clickBox(list, 0);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("TVChannel"), std::string::npos) << errors.messages[0];
    EXPECT_FALSE(list->Checked(0));
    EXPECT_EQ(channelRows(), 0);
    EXPECT_EQ(DM->TvBroadcastItems()->Count(), 0);
}

}  // namespace
