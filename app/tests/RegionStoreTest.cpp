// Downloaded regions go into the database all at once: a region refused by
// the database (a trigger on the tenth) leaves the stored regions exactly as
// they were, and the error is reported once.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/tests/support/AppTest.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

#include <filesystem>
#include <optional>

using namespace apptest;

namespace {

class RegionStore : public AppTest {
protected:
    ~RegionStore() override
    {
        if (Application && saved_)
            Application->OnException = *saved_;
    }

    // Makes the tenth downloaded region fail to be stored.
    void refuseTenthRegion() const
    {
        const auto areas = dumpedAreas();
        ASSERT_GE(areas.size(), 10u);
        exec("CREATE TRIGGER refuse_tenth BEFORE INSERT ON TVLocalArea WHEN NEW.AreaStr = '" + areas[9].areaStr +
             "' BEGIN SELECT RAISE(ABORT, 'tenth region refused'); END;");
    }

    void catchErrors()
    {
        saved_ = Application->OnException;
        Application->OnException = [this](const AnsiString& Message) { errors.push_back(Message); };
    }

    std::vector<std::string> errors;

private:
    std::optional<TExceptionEvent> saved_;
};

TEST_F(RegionStore, RegionsRefusedOnAFirstStartStoreNoneAndReportOnce)
{
    // The table and the trigger exist before the program first runs.
    std::filesystem::create_directories(databaseFile().parent_path());
    exec("CREATE TABLE TVLocalArea (AreaStr VARCHAR(8), Name VARCHAR(64));");
    refuseTenthRegion();
    catchErrors();
    openWindow();
    PUMP_UNTIL(isShown(area()->TSList));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tenth region refused"), std::string::npos) << errors[0];
    EXPECT_TRUE(sql("SELECT * FROM TVLocalArea").empty());
    EXPECT_EQ(area()->ChkLbox->Count(), 0);
}

TEST_F(RegionStore, RegionsRefusedOnARefreshLeaveTheStoredOnesAndReportOnce)
{
    openWindow();
    PUMP_UNTIL(isShown(area()->TSList));
    const auto stored = sql("SELECT rowid, AreaStr, Name FROM TVLocalArea ORDER BY rowid");
    const auto shown = texts(area()->ChkLbox);
    ASSERT_FALSE(stored.empty());
    refuseTenthRegion();
    catchErrors();
    clickButton(area()->BtnRefresh);
    PUMP_UNTIL(!errors.empty());
    PUMP_UNTIL(isShown(area()->TSList));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tenth region refused"), std::string::npos) << errors[0];
    EXPECT_EQ(sql("SELECT rowid, AreaStr, Name FROM TVLocalArea ORDER BY rowid"), stored);
    EXPECT_EQ(texts(area()->ChkLbox), shown);
}

}  // namespace
