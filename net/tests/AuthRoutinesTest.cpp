#include "net/Base64.h"
#include "net/MD5.h"
#include "net/WinSockVHttpClient.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

TEST(MD5, Rfc1321Suite)
{
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MD5Hex(std::string_view(c.text)), c.digest) << '"' << c.text << '"';
    // Only the first Length bytes count.
    EXPECT_EQ(MD5Hex("abcdef", 3), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Base64, Rfc4648Vectors)
{
    struct Case {
        std::string text;
        const char* encoded;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},     {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
        {":", "Og=="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Encode(c.text), c.encoded) << c.text;
}

TEST(Challenge, FindAndScheme)
{
    TStringList lines;
    lines.Add("HTTP/1.0 401 Unauthorized");
    lines.Add("X-WWW-Authenticate: Basic realm=no");
    lines.Add("www-authenticate: Basic realm=x");
    lines.Add("WWW-Authenticate: Digest realm=y");
    EXPECT_EQ(TWinSockVHttpClient::FindChallenge(lines), "www-authenticate: Basic realm=x");
    lines.Clear();
    lines.Add("WWW-Authenticate");
    EXPECT_EQ(TWinSockVHttpClient::FindChallenge(lines), "");

    struct Case {
        const char* line;
        int scheme;
    } cases[] = {{"WWW-Authenticate: Basic realm=x", asBasic},
                 {"WWW-Authenticate: basic realm=x", asBasic},
                 {"WWW-Authenticate: BASIC realm=x", asNone},
                 {"WWW-Authenticate: Digest realm=x", asDigest},
                 {"WWW-Authenticate: digest realm=x", asNone},
                 {"WWW-Authenticate: Negotiate", asNone}};
    for (const Case& c : cases)
        EXPECT_EQ(TWinSockVHttpClient::ChallengeScheme(c.line), c.scheme) << c.line;
}

TEST(Challenge, Parse)
{
    struct Case {
        const char* line;
        std::vector<std::string> params;
    } cases[] = {
        {"WWW-Authenticate: Digest realm=\"my realm\", nonce=\"abc,def\", algorithm=MD5",
         {"realm=my realm", "nonce=abc,def", "algorithm=MD5"}},
        {"WWW-Authenticate: Basic realm=x, REALM=y", {"REALM=y"}},  // replaced in place
        {"WWW-Authenticate: Basic", {}},
        {"WWW-Authenticate: Digest realm=\"unclosed", {"realm=unclosed"}},
        {"WWW-Authenticate: Digest \"a=b\"=c, =d", {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.Add("stale");
        TWinSockVHttpClient::ParseChallenge(list, c.line);
        std::vector<std::string> got;
        for (int i = 0; i < list.Count(); ++i)
            got.push_back(list.Strings(i));
        EXPECT_EQ(got, c.params) << c.line;
    }
}

TEST(Challenge, BasicLine)
{
    TWinSockVHttpClient client;
    EXPECT_EQ(client.BasicHeader(), "Authorization: Basic Og==");
    client.UserName = "Aladdin";
    client.Password = "open sesame";
    EXPECT_EQ(client.BasicHeader(), "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(Challenge, DigestResponseMatchesTheRfc2617Example)
{
    TWinSockVHttpClient client;
    client.UserName = "Mufasa";
    client.Password = "Circle Of Life";
    client.Method = "GET";
    client.Path = "/dir/index.html";
    client.AuthParams.Add("realm=testrealm@host.com");
    client.AuthParams.Add("nonce=dcd98b7102dd2f0e8b11d0f600bfb0c093");
    client.CNonce = "0a4f113b";
    client.Qop = "auth";
    EXPECT_EQ(client.DigestResponse(), "6629fae49393a05397450978507c4ef1");
}

TEST(Challenge, DigestLineCountsNonces)
{
    TWinSockVHttpClient client;
    client.UserName = "u";
    client.Method = "GET";
    client.Path = "/p";
    client.Params.Add("q=1");
    TWinSockVHttpClient::ParseChallenge(client.AuthParams,
                                        "WWW-Authenticate: Digest realm=\"r r\", nonce=\"n\", algorithm=MD5");
    const std::regex shape("Authorization: Digest username=\"u\", realm=\"r r\", nonce=\"n\", uri=\"/p\\?q=1\", "
                           "algorithm=MD5, qop=auth, nc=(\\d{8}), cnonce=\"([0-9a-f]{16})\", "
                           "response=\"([0-9a-f]{32})\"");
    std::smatch m;
    const std::string first = client.DigestHeader();
    ASSERT_TRUE(std::regex_match(first, m, shape)) << first;
    EXPECT_EQ(m[1], "00000001");
    EXPECT_EQ(m[2], client.CNonce);
    EXPECT_EQ(client.Qop, "auth");
    const std::string second = client.DigestHeader();
    ASSERT_TRUE(std::regex_match(second, m, shape)) << second;
    EXPECT_EQ(m[1], "00000002");
    EXPECT_EQ(client.NonceCount, 2);
}

// The Digest uri is the Request-URI as the request line carries it, and the
// response is computed over that same text (RFC 2617, 3.2.2).
TEST(Challenge, DigestUriIsTheRequestUri)
{
    struct Case {
        const char* what;
        std::vector<const char*> params;
        bool proxy;
        const char* uri;
    } cases[] = {
        {"path alone", {}, false, "/dir/index.html"},
        {"with a query", {"s_hiduke=20261215", "tv=1"}, false, "/dir/index.html?s_hiduke=20261215&tv=1"},
        {"encoded values", {"q=a b&c"}, false, "/dir/index.html?q=a%20b%26c"},
        {"through a proxy", {"tv=1"}, true, "http://listing.example/dir/index.html?tv=1"},
    };
    for (const Case& c : cases) {
        for (const bool sent : {false, true}) {
            TWinSockVHttpClient client;
            client.UserName = "Mufasa";
            client.Password = "Circle Of Life";
            client.Method = "GET";
            client.Host = "listing.example";
            client.Path = "/dir/index.html";
            client.UseProxy = c.proxy;
            for (const char* param : c.params)
                client.Params.Add(param);
            if (sent)
                client.RequestLines.Add("GET " + client.RequestUri() +
                                        TWinSockVHttpClient::EncodeParams(client.Params) + " HTTP/1.0");
            client.AuthParams.Add("realm=testrealm@host.com");
            client.AuthParams.Add("nonce=dcd98b7102dd2f0e8b11d0f600bfb0c093");
            const std::string line = client.DigestHeader();
            EXPECT_NE(line.find(std::string(", uri=\"") + c.uri + "\","), std::string::npos) << c.what << ": " << line;
            // The answer a server computes from that uri.
            const std::string ha1 = MD5Hex("Mufasa:testrealm@host.com:Circle Of Life");
            const std::string ha2 = MD5Hex(std::string("GET:") + c.uri);
            client.NonceCount = 0;
            const std::string expected = MD5Hex(ha1 + ":dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:" +
                                                client.CNonce + ":auth:" + ha2);
            EXPECT_EQ(client.DigestResponse(), expected) << c.what;
        }
    }
}

}  // namespace
