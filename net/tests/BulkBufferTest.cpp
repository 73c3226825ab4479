#include "net/BulkBuffer.h"
#include "net/WinSockVHttpClient.h"
#include "net/tests/support/TestHttpServer.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using nettest::Connection;
using nettest::TestHttpServer;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Bytes that show any shift, loss or repetition: their period is no power of two.
std::string pattern(std::size_t size, unsigned seed = 0)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 251);
    return bytes;
}

TEST(BulkBuffer, ReserveKeepsTheTextAndGivesTheRoom)
{
    struct Case {
        std::size_t text;
        std::size_t capacity;
    } cases[] = {
        {0, 100},
        {0, kBulkBufferSize - 1},
        {0, kBulkBufferSize},
        {5, 9 * kMiB + 3},
        {kMiB + 7, 6 * kMiB},      // text to move into the new room
        {3 * kMiB, 5 * kMiB + 1},  // more than a huge page of it
        {3 * kMiB, 2 * kMiB},      // room enough already
    };
    for (const Case& c : cases) {
        AnsiString text = pattern(c.text);
        const AnsiString before = text;
        ReserveBulk(text, c.capacity);
        EXPECT_EQ(text, before) << c.text << " -> " << c.capacity;
        EXPECT_GE(text.capacity(), c.capacity);
        // All of the room can be written and read back.
        const std::size_t room = text.capacity();
        const char* data = text.data();
        text += pattern(room - text.size(), 1);
        EXPECT_EQ(text.data(), data) << "no new buffer for what fits the room";
        EXPECT_EQ(text.substr(0, before.size()), before);
        EXPECT_EQ(text.substr(before.size()), pattern(room - before.size(), 1));
    }
}

// Large pages go through the client's large buffers: every member keeps every
// byte, whether the page ends by its length or by the close, converted or not.
TEST(BulkBuffer, LargeResponsesKeepEveryByte)
{
    testsupport::ensureCoreApplication();
    TSocketLibrary library;
    // EUC-JP text: a kana pair, ASCII, a half-width kana, a kanji pair.
    const std::string eucUnit = "\xA4\xA2" "A" "\x8E\xB1" "\xB0\xA1";
    const std::string sjisUnit = "\x82\xA0" "A" "\xB1" "\x88\x9F";
    std::string euc;
    std::string sjis;
    while (euc.size() < 6 * kMiB) {
        euc += eucUnit;
        sjis += sjisUnit;
    }
    struct Case {
        const char* what;
        std::string body;
        bool withLength;
        bool convert;
        std::string delivered;
    } cases[] = {
        {"announced length", pattern(9 * kMiB + 5), true, false, pattern(9 * kMiB + 5)},
        {"completed by the close", pattern(9 * kMiB + 5), false, false, pattern(9 * kMiB + 5)},
        {"converted", euc, true, true, sjis},
    };
    for (const Case& c : cases) {
        const std::string bytes = nettest::response("200 OK", c.body, c.withLength);
        TestHttpServer server({[&](Connection& connection) {
            connection.readRequest();
            connection.send(bytes);
        }});
        TWinSockVHttpClient client;
        std::optional<std::string> received;
        client.OnReceived = [&](TObject*, const AnsiString& body) { received = body; };
        client.OnError = [&](TObject*, int code) { ADD_FAILURE() << c.what << ": error " << code; };
        client.Host = "127.0.0.1";
        client.Port = server.port();
        client.Path = "/";
        client.EucJpToShiftJis = c.convert;
        client.Get();
        PUMP_UNTIL(received.has_value());
        EXPECT_TRUE(*received == c.delivered) << c.what << ": " << received->size() << " bytes";
        EXPECT_TRUE(client.ResponseBody == c.body) << c.what;
        // One buffer holds the body: the text received, less its header block.
        EXPECT_TRUE(client.ResponseText == c.body) << c.what;
        EXPECT_EQ(client.ResponseBody.data(), client.ResponseText.data()) << c.what;
        EXPECT_EQ(client.ReceivedBytes(), bytes.size()) << c.what;
    }
}

}  // namespace
