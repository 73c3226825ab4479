#pragma once
// TWinSockVHttpClient: fetches one page at a time by HTTP/1.0 GET over its own
// TCP connection. The owner sets Host, Port, Path and Params, calls Get, and
// later receives either the body (OnReceived) or an error code (OnError) --
// exactly one of them per Get, always from the event loop after Get has
// returned. A response is complete when its body reaches its Content-Length,
// or else when the server closes; a close before an announced length is a
// failure. One Basic or Digest challenge per Get is answered; redirects are
// followed (at most kMaxRedirects, plain http only); a kept-open connection is
// reused when no request is open on it; an optional proxy; an optional time-out
// without a byte arriving; an optional EUC-JP to Shift-JIS conversion of the body.

#include "net/HttpLocation.h"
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
#include <vector>

class TMessageWindow;
struct TMessage;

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

// Redirects followed for one Get; one more ends it with kHttpErrorRedirect.
constexpr int kMaxRedirects = 5;

class TWinSockVHttpClient : public TPersistent {
public:
    TWinSockVHttpClient();
    // Drops a request still open; no event follows.
    ~TWinSockVHttpClient() override;

    // Builds the request and sends it; returns true at once. On a connection
    // the server kept open, with no request open on it, the request is written
    // on it; otherwise a new connection is made (a request still open is
    // dropped without an event). A Host, proxy host or port that is not valid
    // (IsValidHostName, IsValidPort) sends nothing and ends in kHttpErrorBadHost.
    // Redirects (301, 302, 303, 307, 308 with a Location) are followed on the
    // client's own state: Host, Port, Path and Params stay as the owner set them.
    bool Get();
    // Drops a request still open and its connection; no event follows.
    void Cancel();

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
    // A request that goes this long (milliseconds) without a byte arriving --
    // in the lookup, the connect, or while waiting for or reading the answer --
    // ends with kHttpErrorTimedOut. 0: no time-out.
    int IdleTimeoutMs = 30000;

    THttpReceivedEvent OnReceived;
    TErrorEvent OnError;
    TNotifyEvent OnDisconnected;  // after any OnReceived the close caused
    // Bytes of the response arrived (at most once per read notice, from the
    // event loop, before any OnReceived they complete); see ReceivedBytes.
    TNotifyEvent OnProgress;

    // --- Readable state ---
    // Bytes (status line and headers included) of the current response so far;
    // after a redirect or a challenge, those of the new response. Kept after it ends.
    std::size_t ReceivedBytes() const { return receivedBytes_; }
    bool Connected = false;
    TStringList RequestLines;
    // What was received for the current request: all of it until the end of
    // the header block arrives, from then on the body alone (the header block
    // goes to Response and ResponseHeaders), so that a large body is held in
    // one buffer only. Emptied, and its memory given back, when a failed
    // answer had grown past kReleaseSize. Empty while OnReceived runs without
    // a conversion: its text is then lent to the handler.
    AnsiString ResponseText;
    // The completed response parsed: Response.StatusCode is its HTTP status
    // (every status reaches OnReceived; only redirects and challenges are acted
    // on). Its Body is not filled: the body is ResponseBody.
    TWinSockVHttpMessageClient Response;
    TStringList ResponseHeaders;  // status line first, of the completed response
    // The body of the completed response as received (before any conversion),
    // from OnReceived on; valid until the next Get or the client's end, empty
    // before a response completes.
    std::string_view ResponseBody;
    // Texts above kReleaseSize are given back to the system when a request
    // fails, so that a giant answer does not stay resident.
    static constexpr std::size_t kReleaseSize = std::size_t{1} << 20;
    AnsiString Method;
    bool ResponsePending = false;
    bool AuthTried = false;
    TStringList AuthParams;
    std::int32_t NonceCount = 0;
    AnsiString CNonce;
    AnsiString Qop;
    TWinSockVClient& TcpClient() { return *tcp_; }
    // Where the connection of the current request stands.
    TTcpStage ConnectionStage() const { return tcp_->Stage(); }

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
    void WndProc(TMessage& Message);
    // Fills RequestLines for Target and connects (or writes on a connection
    // that may be reused).
    void SendRequest(const THttpTarget& Target, const AnsiString& RequestTarget, bool MayReuse);
    void FollowRedirect();
    // Ends the open request with ErrorCode from the event loop, after the current call.
    void FailLater(int ErrorCode);
    void RestartIdleTimer();
    // Appends the received pieces to ResponseText, growing it no further than
    // a response within MaxResponseSize can need; false (nothing taken) when
    // they would make the response too large.
    bool TakeReceived();
    bool IsShortBody();
    // Ends the open request without a notice: the timer, the connection and
    // the large buffers go.
    void dropRequest();
    void ReleaseLargeBuffers();
    void TcpConnected(TObject* Sender);
    void TcpDisconnected(TObject* Sender);
    void TcpError(TObject* Sender, int ErrorCode);
    void TcpRead(TObject* Sender);
    bool IsComplete() const;
    void Finish();
    void AnswerChallenge(const AnsiString& Challenge);
    // Ends the open request with OnError and drops the connection; nothing
    // when no request is open.
    void Fail(int ErrorCode);
    void ResetResponse();

    std::unique_ptr<TWinSockVClient> tcp_;
    // Carries the idle timer and the failures found inside Get.
    std::unique_ptr<TMessageWindow> window_;
    bool requestOpen_ = false;
    std::uintptr_t requestId_ = 0;  // counts requests; tells a late notice from a current one
    THttpTarget target_;            // where the current request goes (after redirects)
    int redirects_ = 0;
    std::vector<AnsiString> visited_;  // targets of this Get, to find a redirect loop
    std::size_t receivedBytes_ = 0;
    // Length of the header block (moved out of ResponseText into head_); 0
    // while its end has not arrived.
    std::size_t headerEnd_ = 0;
    AnsiString head_;
    std::size_t scanFrom_ = 0;   // where to go on looking for the end of the headers
    std::mt19937 random_;
    TLifeGuard guard_;
};
