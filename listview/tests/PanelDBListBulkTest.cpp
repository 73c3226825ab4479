// The channel panel after many stations are ticked or unticked at once: one
// reload shows exactly the stored records, and the selected one stays selected.
#include "listview/PanelDBListTvBroadcast.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"
#include "testsupport/TestSupport.h"

#include "ListViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PanelBulk : public ::testing::Test {
protected:
    void SetUp() override
    {
        lvtest::ensureApplication();
        DM = new TDM;
        for (int i = 0; i < 1000; ++i) {
            auto c = std::make_unique<TDBTvBroadcastItem>();
            c->ChannelNo = i;
            c->ChannelEx = -1;
            c->Name = "ch" + std::to_string(i);
            batch.push_back(std::move(c));
        }
    }
    void TearDown() override
    {
        delete panel;
        delete DM;
        DM = nullptr;
    }

    TDBTvBroadcastItems* channels() const { return DM->TvBroadcastItems(); }
    void makePanel()
    {
        panel = new TPanelDBListTvBroadcast(nullptr);
        panel->SetBounds(0, 0, 560, 300);
        panel->Start();
        lvtest::showAndWait(panel);
    }
    // True when the rows show the stored records, one each, in their order.
    ::testing::AssertionResult rowsAreTheStoredList() const
    {
        TListViewV* view = panel->ListView;
        if (view->Items->Count() != channels()->Count())
            return ::testing::AssertionFailure()
                   << view->Items->Count() << " rows for " << channels()->Count() << " records";
        for (int i = 0; i < channels()->Count(); ++i)
            if (view->Items->Items(i)->Data != channels()->Items(i))
                return ::testing::AssertionFailure() << "row " << i << " shows another record";
        return ::testing::AssertionSuccess();
    }
    std::vector<TDBListItem*> sources(int from, int to) const
    {
        std::vector<TDBListItem*> out;
        for (int i = from; i < to; ++i)
            out.push_back(batch[static_cast<std::size_t>(i)].get());
        return out;
    }

    testsupport::TempDir dir;
    testsupport::EnvValue xdg{"XDG_DATA_HOME", dir.str()};
    TPanelDBListTvBroadcast* panel = nullptr;
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> batch;
};

TEST_F(PanelBulk, AddManyAndRemoveManyShowTheStoredRowsAndKeepTheSelection)
{
    channels()->Add(batch[0].get());
    channels()->Add(batch[1].get());
    makePanel();
    panel->SetItemIndex(1);
    TDBListItem* selected = channels()->Items(1);

    channels()->AddMany(sources(0, 1000));  // the first two are stored already
    EXPECT_EQ(channels()->Count(), 1000);
    EXPECT_TRUE(rowsAreTheStoredList());
    EXPECT_EQ(panel->ItemIndex(), 1);

    // Untick every even one: the selected odd record moves up with its row.
    std::vector<const TDBListItem*> even;
    for (int i = 0; i < 1000; i += 2)
        even.push_back(batch[static_cast<std::size_t>(i)].get());
    EXPECT_EQ(channels()->RemoveMany(even), 500);
    EXPECT_TRUE(rowsAreTheStoredList());
    EXPECT_EQ(panel->ListView->Items->Items(panel->ItemIndex())->Data, selected);
    lvtest::showAndWait(panel);  // paints only live records

    // The selected record itself goes: a row stays selected.
    channels()->RemoveMany({batch[1].get()});
    EXPECT_TRUE(rowsAreTheStoredList());
    EXPECT_EQ(panel->ItemIndex(), 0);
}

TEST_F(PanelBulk, FailedBulkChangeLeavesTheRows)
{
    makePanel();
    channels()->AddMany(sources(0, 10));
    {
        // Behind the list's back, as another program would.
        TDBConnection other;
        other.ConnectionString = channels()->ConnectionString();
        other.Open();
        other.ExecuteSchema("CREATE TRIGGER refuse BEFORE INSERT ON TVChannel WHEN NEW.ChannelNo = 500 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    EXPECT_THROW(channels()->AddMany(sources(10, 1000)), EDatabaseError);
    EXPECT_EQ(channels()->Count(), 10);
    EXPECT_TRUE(rowsAreTheStoredList());
}

}  // namespace
