// Any bytes as a response's header lines: finding and reading a challenge, and
// building the answers from it, must never fail or misbehave.
#include "net/WinSockVHttpClient.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TStringList lines;
    lines.SetText(text);
    const AnsiString challenge = TWinSockVHttpClient::FindChallenge(lines);
    static TWinSockVHttpClient client;  // one for the run, as a program holds one
    TWinSockVHttpClient::ParseChallenge(client.AuthParams, challenge.empty() ? text : std::string_view(challenge));
    TWinSockVHttpClient::ChallengeScheme(text);
    client.Method = "GET";
    client.Path = "/";
    client.DigestHeader();
    client.BasicHeader();
    return 0;
}
