#pragma once
// TWinSockVHttpClient: fetches one page at a time by HTTP/1.0 GET over its own
// TCP connection. The owner sets Host, Port, Path and Params, calls Get, and
// later receives either the body (OnReceived) or an error code (OnError) --
// exactly one of them per Get. A response is complete when its body reaches
// its Content-Length, or else when the server closes. One Basic or Digest
// challenge per Get is answered; a kept-open connection is reused; an optional
// proxy; an optional EUC-JP to Shift-JIS conversion of the body.

#include "net/WinSockVHttpMessage.h"
#include "net/WinSockVTcpClient.h"
#include "platform/async/LifeGuard.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"
#include "platform/core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

enum TAuthScheme : unsigned char { asNone = 0, asBasic = 1, asDigest = 2 };

// Body: the response body, converted when EucJpToShiftJis is set.
using THttpReceivedEvent = std::function<void(TObject* Sender, const AnsiString& Body)>;

// OnError codes of the client itself (those of the connection are errno
// values, those of the lookup kLookupErrorBase and above).
constexpr int kHttpErrorBase = 30000;
// A challenge that is not answered: a scheme other than Basic and Digest, or a
// second challenge for the same Get.
constexpr int kHttpErrorAuthNotAnswered = kHttpErrorBase + 1;
// The response grew past MaxResponseSize; the connection was closed.
constexpr int kHttpErrorResponseTooLarge = kHttpErrorBase + 2;
// The server closed the connection before any byte of the response.
constexpr int kHttpErrorNoResponse = kHttpErrorBase + 3;
// No byte arrived for IdleTimeoutMs while a request was open.
constexpr int kHttpErrorTimedOut = kHttpErrorBase + 4;
// The server closed before the body reached its announced Content-Length.
constexpr int kHttpErrorShortBody = kHttpErrorBase + 5;
// A redirect loop, a sixth redirect, or a Location that is not followed.
constexpr int kHttpErrorRedirect = kHttpErrorBase + 6;
// The host to connect to is no valid host name or address; nothing was sent.
constexpr int kHttpErrorBadHost = kHttpErrorBase + 7;

class TWinSockVHttpClient : public TPersistent {
public:
    TWinSockVHttpClient();
    // Drops a request still open; no event follows.
    ~TWinSockVHttpClient() override;

    // Builds the request and sends it; returns true at once. On a connection
    // the server kept open the request is written on it; otherwise a new
    // connection is made (one under way is dropped without an event).
    bool Get();

    // --- Set by the owner ---
    AnsiString Host;        // also sent in the "Host: " line
    int Port = 0;
    AnsiString Path;        // sent unchanged, with its leading "/"
    TStringList Params;     // name=value lines, sent in the query in this order
    TAuthScheme AuthScheme = asNone;
    AnsiString UserName;
    AnsiString Password;
    bool EucJpToShiftJis = false;
    AnsiString ProxyHost;
    bool UseProxy = false;
    int ProxyPort = 0;
    TStringList ExtraHeaders;  // complete header lines added to every request
    // Largest body (and largest header block) accepted; more ends the request
    // with kHttpErrorResponseTooLarge.
    std::size_t MaxResponseSize = std::size_t{64} << 20;

    THttpReceivedEvent OnReceived;
    TErrorEvent OnError;
    TNotifyEvent OnDisconnected;  // after any OnReceived the close caused

    // --- Readable state ---
    bool Connected = false;
    TStringList RequestLines;
    AnsiString ResponseText;
    TWinSockVHttpMessageClient Response;
    TStringList ResponseHeaders;  // status line first, of the completed response
    AnsiString ResponseBody;      // of the completed response, as received
    AnsiString Method;
    bool ResponsePending = false;
    bool AuthTried = false;
    TStringList AuthParams;
    std::int32_t NonceCount = 0;
    AnsiString CNonce;
    AnsiString Qop;
    TWinSockVClient& TcpClient() { return *tcp_; }

    // --- Request building ---
    AnsiString RequestUri() const;
    AnsiString ConnectHost() const;
    int ConnectPort() const;
    static AnsiString EncodeParams(const TStringList& List);
    static AnsiString EncodeValue(std::string_view Value);

    // --- Authentication ---
    // The first line starting with "WWW-Authenticate:" (any case), whole; empty when none.
    static AnsiString FindChallenge(const TStringList& Lines);
    // 1 Basic, 2 Digest, 0 anything else.
    static int ChallengeScheme(std::string_view Line);
    static void ParseChallenge(TStringList& List, std::string_view Line);
    AnsiString BasicHeader() const;
    // Builds the Digest line from AuthParams and counts one more nonce use.
    AnsiString DigestHeader();
    AnsiString DigestResponse() const;
    AnsiString MakeCNonce();

private:
    void TcpConnected(TObject* Sender);
    void TcpDisconnected(TObject* Sender);
    void TcpError(TObject* Sender, int ErrorCode);
    void TcpRead(TObject* Sender);
    bool IsComplete() const;
    void Finish();
    void AnswerChallenge(const AnsiString& Challenge);
    // Ends the open request with OnError and drops the connection.
    void Fail(int ErrorCode);
    void ResetResponse();

    std::unique_ptr<TWinSockVClient> tcp_;
    bool requestOpen_ = false;
    std::size_t headerEnd_ = 0;  // offset of the body in ResponseText; 0 while unknown
    std::size_t scanFrom_ = 0;   // where to go on looking for the end of the headers
    std::mt19937 random_;
    TLifeGuard guard_;
};
