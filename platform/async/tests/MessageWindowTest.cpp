/*
 * Checks when a TMessageWindow delivers and when it must stay silent. Messages and timers are set
 * up first, then the event loop is pumped and the procedure records what arrives in locals
 * captured by reference. Where the procedure has to reach its own window, to post, kill a timer or
 * destroy it, the window sits in a unique_ptr declared before the lambda that captures it.
 */
#include "platform/async/MessageWindow.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureCoreApplication(); }
};

TEST_F(MessageWindowTest, PostedMessagesArriveLaterInOrder)
{
    std::vector<std::uintptr_t> seen;
    TMessageWindow window([&](TMessage& m) { seen.push_back(m.WParam); });
    window.Post(0x501, 1, 0);
    window.Post(0x501, 2, 0);
    EXPECT_TRUE(seen.empty()) << "a posted message must wait for the event loop";
    PUMP_UNTIL(seen.size() == 2);
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{1, 2}));
}

TEST_F(MessageWindowTest, MessagePostedFromTheProcedureWaitsUntilItReturns)
{
    std::vector<int> order;
    std::unique_ptr<TMessageWindow> window;
    window = std::make_unique<TMessageWindow>([&](TMessage& m) {
        order.push_back(static_cast<int>(m.WParam));
        if (m.WParam == 1) {
            window->Post(0x500, 2, 0);
            // Delivery inside Post would give 1, 2, -1 instead of 1, -1, 2.
            order.push_back(-1);  // still inside the first message
        }
    });
    window->Post(0x500, 1, 0);
    PUMP_UNTIL(order.size() == 3);
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2}));
}

TEST_F(MessageWindowTest, NothingReachesADestroyedWindow)
{
    int calls = 0;
    auto window = std::make_unique<TMessageWindow>([&](TMessage&) { ++calls; });
    window->Post(0x500, 1, 0);
    window.reset();
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 0);
}

TEST_F(MessageWindowTest, ProcedureMayDestroyItsOwnWindow)
{
    int calls = 0;
    std::unique_ptr<TMessageWindow> window;
    window = std::make_unique<TMessageWindow>([&](TMessage&) {
        ++calls;
        // Both messages are queued before the first is handled; destroying the window drops the
        // second, so there is one call in all. The running procedure survives because Send calls a
        // copy of it.
        window.reset();
    });
    window->Post(0x500, 1, 0);
    window->Post(0x500, 2, 0);
    PUMP_UNTIL(!window);
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 1);
}

TEST_F(MessageWindowTest, NoticeParametersRoundTrip)
{
    // The last error, 65540 or 0x10004, needs more than 16 bits: with event 2 the parameter is
    // 0x100040002, and shifting it down by 16 gives 0x10004 back.
    struct Case {
        int event, error;
    } cases[] = {{1, 0}, {16, 111}, {32, 104}, {0, 20004}, {2, 0xFFFF + 5}};
    for (const Case& c : cases) {
        const auto l = MakeNoticeParam(c.event, c.error);
        EXPECT_EQ(NoticeEvent(l), c.event);
        EXPECT_EQ(NoticeError(l), c.error);
    }
}

TEST_F(MessageWindowTest, TimersRepeatUntilKilledAndStopWithTheWindow)
{
    std::vector<std::uintptr_t> ticks;
    std::unique_ptr<TMessageWindow> window;
    window = std::make_unique<TMessageWindow>([&](TMessage& m) {
        if (m.Msg != WM_TIMER)
            return;
        ticks.push_back(m.WParam);
        if (m.WParam == 1 && std::count(ticks.begin(), ticks.end(), 1u) == 3)
            window->KillTimer(1);
        if (m.WParam == 2)
            window.reset();  // from inside the timer's own message
    });
    window->SetTimer(1, 1);
    window->SetTimer(1, 1);  // starting it over: still one timer
    PUMP_UNTIL(std::count(ticks.begin(), ticks.end(), 1u) == 3);
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks, (std::vector<std::uintptr_t>{1, 1, 1}));

    window->SetTimer(2, 1);
    PUMP_UNTIL(!window);
    window = std::make_unique<TMessageWindow>([&](TMessage& m) { ticks.push_back(m.WParam); });
    // The window goes before the loop runs again, so timer 3 never ticks and the list ends with
    // the 2 recorded just before the previous window was destroyed.
    window->SetTimer(3, 1);
    window.reset();
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks, (std::vector<std::uintptr_t>{1, 1, 1, 2}));
}

}  // namespace
