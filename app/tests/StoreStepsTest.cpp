// The store steps without the window: each step's name, the stack's reach (more than
// fifty steps), and a step that cannot go back or forward staying where it is, with the
// user told why.

#include "app/StoreSteps.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/Application.h"

#include <QAction>

#include <memory>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// Runs TStoreSteps on the list of the global DM, with the data folder moved to a temporary one.
// Messages for the user are collected in told, so a test that expects none has to check that it is
// empty.
class StoreSteps : public ::testing::Test {
protected:
    StoreSteps()
    {
        ensureApplication();
        std::filesystem::create_directories(data.path() / "Pemvik");
        // The members data and dataHome are initialised before this body runs, so TDM is already
        // built under the temporary XDG_DATA_HOME.
        DM = new TDM;
        steps = std::make_unique<TStoreSteps>(DM->TvBroadcastItems());
        Application->OnException = [this](const AnsiString& Message) { told.push_back(Cp932ToUtf8Lossy(Message)); };
    }
    ~StoreSteps() override
    {
        // The handler set in the constructor captures this fixture, so it is replaced before told
        // goes away.
        Application->OnException = [](const AnsiString& Message) { ADD_FAILURE() << "unhandled error: " << Message; };
        // The steps were given a pointer to DM's list, so they go before DM does.
        steps.reset();
        delete DM;
        DM = nullptr;
    }

    std::unique_ptr<TDBTvBroadcastItem> station(int no, const char* name)
    {
        auto s = std::make_unique<TDBTvBroadcastItem>();
        s->ChannelNo = no;
        s->ChannelEx = -1;
        s->Name = Utf8ToCp932Lossy(name);
        return s;
    }
    // Counts the items in DM's own list, not the rows in the file; the two differ once another
    // program has written.
    int stored() const { return DM->TvBroadcastItems()->Count(); }

    testsupport::TempDir data;
    testsupport::EnvValue dataHome{"XDG_DATA_HOME", data.str()};
    std::unique_ptr<TStoreSteps> steps;
    std::vector<std::string> told;
};

TEST_F(StoreSteps, EachStepIsNamedForWhatItDid)
{
    auto nhk = station(101, "ＮＨＫ ＢＳ１");
    auto other = station(102, "ＢＳ朝日");
    // The cases run in order, each on the state the one before left. They are lambdas so that
    // Items(0) is looked up only when its step runs, when the station just ticked is the only one
    // in the list.
    struct {
        std::function<bool()> step;
        const char* undo;
    } cases[] = {
        {[&] { return steps->Tick(nhk.get()); }, "元に戻す: ＮＨＫ ＢＳ１ の登録"},
        {[&] { return steps->Untick(nhk.get()); }, "元に戻す: ＮＨＫ ＢＳ１ の登録解除"},
        {[&] { return steps->TickAll({nhk.get(), other.get()}); }, "元に戻す: すべて選択（2 局）"},
        {[&] { return steps->UntickAll({nhk.get(), other.get()}); }, "元に戻す: すべて解除（2 局）"},
        {[&] { return steps->Tick(nhk.get()); }, "元に戻す: ＮＨＫ ＢＳ１ の登録"},
        {[&] { return steps->Delete(DM->TvBroadcastItems()->Items(0)); }, "元に戻す: ＮＨＫ ＢＳ１ の削除"},
        {[&] { return steps->Tick(nhk.get()); }, "元に戻す: ＮＨＫ ＢＳ１ の登録"},
        {[&] { return steps->RemoveGone(DM->TvBroadcastItems()->Items(0)); }, "元に戻す: 掲載終了の ＮＨＫ ＢＳ１ の削除"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(c.step());
        EXPECT_EQ(steps->UndoText().toStdString(), c.undo);
        EXPECT_EQ(steps->ActionUndo->text().toStdString(), c.undo);
        EXPECT_TRUE(steps->ActionUndo->isEnabled());
    }
    // The last case was a new step, so there is nothing to redo and the text names no step.
    EXPECT_EQ(steps->RedoText().toStdString(), "やり直し");
    EXPECT_FALSE(steps->ActionRedo->isEnabled());
    ASSERT_TRUE(steps->Undo());
    EXPECT_EQ(steps->RedoText().toStdString(), "やり直し: 掲載終了の ＮＨＫ ＢＳ１ の削除");
    // Nothing to change makes no step.
    const int count = steps->Count();
    // The undo above put the station back, so this tick finds it stored: it succeeds, yet Count
    // stays the same.
    EXPECT_TRUE(steps->Tick(nhk.get()));
    EXPECT_EQ(steps->Count(), count);
    EXPECT_TRUE(told.empty());
}

TEST_F(StoreSteps, SixtyStepsGoBackAndForthInOrder)
{
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> stations;
    const int n = 60;  // beyond the fifty steps a user may want back
    for (int i = 0; i < n; ++i) {
        // Each station has its own number and name, so every tick changes the list and makes a
        // step of its own.
        stations.push_back(station(i, ("局" + std::to_string(i)).c_str()));
        ASSERT_TRUE(steps->Tick(stations.back().get()));
    }
    EXPECT_EQ(stored(), n);
    // The first undo leaves 59 stations and the last leaves 0, so a step lost or taken twice shows
    // at once.
    for (int i = n; i > 0; --i) {
        ASSERT_TRUE(steps->Undo()) << i;
        ASSERT_EQ(stored(), i - 1);
    }
    // Running out of steps returns false without a message, as the check of told at the end
    // confirms.
    EXPECT_FALSE(steps->Undo());
    for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(steps->Redo()) << i;
        ASSERT_EQ(stored(), i);
    }
    EXPECT_FALSE(steps->Redo());
    EXPECT_GE(TStoreSteps::Limit, 50);
    EXPECT_TRUE(told.empty());
}

TEST_F(StoreSteps, AStepThatCannotGoBackStaysAndSaysWhy)
{
    auto one = station(1, "局1");
    ASSERT_TRUE(steps->Tick(one.get()));
    ASSERT_TRUE(steps->Untick(one.get()));
    // Another program stores the station again.
    {
        TDBTvBroadcastItems other;
        // A second list object plays the other program: it writes the station to the same database
        // while DM's list does not notice.
        other.SyncDB = true;
        ASSERT_TRUE(other.Load());
        ASSERT_NE(other.Add(one.get()), nullptr);
    }
    const int position = steps->Position();
    // Taking back the untick would store the station again, but the file already holds it, so the
    // step is refused.
    EXPECT_FALSE(steps->Undo());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("「局1 の登録解除」を元に戻すことはできません。"), std::string::npos) << told[0];
    EXPECT_EQ(steps->Position(), position);
    // Still 0, because the refused step must not add the station to DM's list either.
    EXPECT_EQ(stored(), 0);
}

}  // namespace
