#pragma once
// A data module on a real database file in a private data folder, and room for
// the stored-stations panel, which the test makes at the size it needs.

#include "ListViewTestSupport.h"
#include "db/DMUnit.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace lvtest {

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        DM = new TDM;
    }
    void TearDown() override
    {
        delete panel;
        panel = nullptr;
        delete DM;
        DM = nullptr;
    }

    testsupport::TempDir dir;
    testsupport::EnvValue xdg{"XDG_DATA_HOME", dir.str()};
    TPanelDBListTvBroadcast* panel = nullptr;
};

}  // namespace lvtest
