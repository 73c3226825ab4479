/*
 * Runs lookups through THostResolver and checks the completion message each one posts: WParam
 * carries the task number that the call returned, the high part of LParam the error. The window
 * procedure collects them in a vector, the tests pump the event loop until one is there, and the
 * addresses found are read from the fixture's entry.
 */
#include "platform/async/HostResolver.h"

#include "platform/async/MessageWindow.h"
#include "platform/async/SocketLibrary.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <vector>

namespace {

struct Completion {
    std::uintptr_t task;
    int error;
};

class HostResolverTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureCoreApplication(); }

    // Declared first, so that c-ares is started before the other members exist and cleaned up
    // after them; the resolvers live in the test bodies and are gone by then.
    TSocketLibrary library;
    std::vector<Completion> done;
    TMessageWindow window{[this](TMessage& m) { done.push_back({m.WParam, NoticeError(m.LParam)}); }};
    THostEntry entry;
};

TEST_F(HostResolverTest, LocalhostResolvesFromTheHostsFile)
{
    THostResolver resolver;
    const auto task = resolver.GetHostByName(&window, 0x500, "localhost", &entry);
    EXPECT_TRUE(done.empty()) << "the completion is posted, never delivered inside the call";
    PUMP_UNTIL(done.size() == 1);
    EXPECT_EQ(done[0].task, task);
    EXPECT_EQ(done[0].error, 0);
    ASSERT_FALSE(entry.Addresses.empty());
    EXPECT_EQ(entry.Addresses[0], htonl(INADDR_LOOPBACK));
    EXPECT_EQ(entry.Name, "localhost");
}

TEST_F(HostResolverTest, FailuresCompleteWithANamedError)
{
    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"no-such-host.invalid", kLookupNotFound},
        {"INVALID.", kLookupNotFound},
        {"", kLookupBadName},
    };
    THostResolver resolver;
    for (const Case& c : cases) {
        done.clear();
        const auto task = resolver.GetHostByName(&window, 0x500, c.name, &entry);
        EXPECT_NE(task, 0u);
        PUMP_UNTIL(done.size() == 1);
        EXPECT_EQ(done[0].task, task) << c.name;
        EXPECT_EQ(done[0].error, c.error) << c.name;
    }
    done.clear();
    // The explicit length keeps all ten bytes, 5 + 1 + 4; built from the pointer alone, the string
    // would end at "local".
    const auto task = resolver.GetHostByName(&window, 0x500, AnsiString("local\0host", 10), &entry);
    PUMP_UNTIL(done.size() == 1);
    EXPECT_EQ(done[0].task, task);
    EXPECT_EQ(done[0].error, kLookupBadName) << "a name with a NUL byte is refused, not cut short";
}

TEST_F(HostResolverTest, ByAddress)
{
    THostResolver resolver;
    resolver.GetHostByAddr(&window, 0x500, htonl(INADDR_LOOPBACK), &entry);
    PUMP_UNTIL(done.size() == 1);
    EXPECT_EQ(done[0].error, 0);
    ASSERT_FALSE(entry.Addresses.empty());
    EXPECT_EQ(entry.Addresses[0], htonl(INADDR_LOOPBACK));
}

TEST_F(HostResolverTest, DestroyedWhileLookupsRunIsSafe)
{
    {
        THostResolver resolver;
        // One lookup is cancelled and the other is not waited for when the resolver goes. How many
        // completions were posted by then depends on timing, hence only an upper bound below.
        resolver.Cancel(resolver.GetHostByName(&window, 0x500, "localhost", &entry));
        resolver.GetHostByAddr(&window, 0x500, htonl(INADDR_LOOPBACK), &entry);
    }
    // Completions already posted may still arrive; the resolver itself is gone.
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_LE(done.size(), 2u);
}

}  // namespace
