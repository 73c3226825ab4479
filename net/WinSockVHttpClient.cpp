#include "net/WinSockVHttpClient.h"

#include "net/Base64.h"
#include "net/BulkBuffer.h"
#include "net/EucJp.h"
#include "net/HeaderTokens.h"
#include "net/HostName.h"
#include "net/MD5.h"
#include "platform/async/MessageWindow.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)";
constexpr std::string_view kContentTypeLine = "Content-type: application/x-www-form-urlencoded";
constexpr std::string_view kChallengeHeader = "WWW-Authenticate:";
constexpr std::string_view kLocationHeader = "Location:";

// A failure found inside Get, on the client's window: WParam the request, LParam the code.
constexpr unsigned WM_HTTPFAILED = 0x503;
constexpr std::uintptr_t kIdleTimer = 1;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The value of the first line starting with Name (any case), trimmed; empty when none.
AnsiString headerValue(const TStringList& lines, std::string_view name)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Strings(i);
        if (line.size() >= name.size() && SameText(line.substr(0, name.size()), name)) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
                value.remove_suffix(1);
            return AnsiString(value);
        }
    }
    return {};
}

std::size_t saturatingAdd(std::size_t a, std::size_t b)
{
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

AnsiString hex(unsigned value, const char* format)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The Request-URI exactly as the request line carries it (path and query; the
// absolute form through a proxy): servers compare the Digest uri with it.
AnsiString digestUri(const TWinSockVHttpClient& Client)
{
    if (Client.RequestLines.Count() > 0) {
        const std::string_view line = Client.RequestLines.Strings(0);
        const std::size_t start = Client.Method.size() + 1;
        const std::size_t end = line.rfind(' ');
        if (line.size() > start && line.substr(0, start) == Client.Method + " " && end != std::string_view::npos &&
            end > start)
            return AnsiString(line.substr(start, end - start));
    }
    return Client.RequestUri() + TWinSockVHttpClient::EncodeParams(Client.Params);
}

}  // namespace

TWinSockVHttpClient::TWinSockVHttpClient()
    : tcp_(std::make_unique<TWinSockVClient>()),
      window_(std::make_unique<TMessageWindow>([this](TMessage& m) { WndProc(m); })),
      random_(std::random_device{}())
{
    tcp_->OnConnect = [this](TObject* Sender) { TcpConnected(Sender); };
    tcp_->OnDisconnect = [this](TObject* Sender) { TcpDisconnected(Sender); };
    tcp_->OnError = [this](TObject* Sender, int ErrorCode) { TcpError(Sender, ErrorCode); };
    tcp_->OnRead = [this](TObject* Sender) { TcpRead(Sender); };
}

TWinSockVHttpClient::~TWinSockVHttpClient()
{
    // First, so that no socket or lookup event can reach the members below;
    // then the window, which drops its queued messages and its timer.
    tcp_.reset();
    window_.reset();
}

// --- Request building ---

AnsiString TWinSockVHttpClient::EncodeValue(std::string_view Value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    AnsiString r;
    r.reserve(Value.size() * 3);
    for (const char ch : Value) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            r += ch;
        else {
            r += '%';
            r += digits[c >> 4];
            r += digits[c & 15];
        }
    }
    return r;
}

AnsiString TWinSockVHttpClient::EncodeParams(const TStringList& List)
{
    if (List.Count() == 0)
        return {};
    // The name of a line is the text before its first "="; a line without one has none.
    const auto nameOf = [](const AnsiString& line) {
        const auto eq = line.find('=');
        return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
    };
    AnsiString query;
    if (!nameOf(List.Strings(0)).empty()) {
        for (int i = 0; i < List.Count(); ++i) {
            const AnsiString name = nameOf(List.Strings(i));
            if (i > 0)
                query += '&';
            query += name;
            query += '=';
            query += EncodeValue(List.Values(name));
        }
    } else {
        for (int i = 0; i < List.Count(); ++i) {
            if (i > 0)
                query += '&';
            query += EncodeValue(List.Strings(i));
        }
    }
    return query;
}

AnsiString TWinSockVHttpClient::RequestUri() const
{
    AnsiString uri = Path;
    if (UseProxy)
        uri = "http://" + Host + uri;
    if (Params.Count() > 0 && Method == "GET")
        uri += '?';
    return uri;
}

AnsiString TWinSockVHttpClient::ConnectHost() const
{
    return UseProxy ? ProxyHost : Host;
}

int TWinSockVHttpClient::ConnectPort() const
{
    return UseProxy ? ProxyPort : Port;
}

bool TWinSockVHttpClient::Get()
{
    // A request still open is dropped here: nothing more is reported for it,
    // and its connection is not reused (its answer would run into this one's).
    const bool dropsOpenRequest = requestOpen_;
    ++requestId_;
    AuthTried = false;
    ResponsePending = false;
    ResponseText.clear();
    ResponseBody = {};
    ResetResponse();
    receivedBytes_ = 0;
    redirects_ = 0;
    Method = "GET";
    const AnsiString query = EncodeParams(Params);
    target_ = {Host, Port, Path + (Params.Count() > 0 ? "?" : "") + query};
    visited_.assign(1, target_.Host + ":" + IntToStr(target_.Port) + target_.PathAndQuery);
    requestOpen_ = true;
    RestartIdleTimer();
    // Host and ProxyHost go into the connection and the request text: nothing
    // else may ride on them.
    if (!IsValidHostName(Host) || !IsValidPort(Port) ||
        (UseProxy && (!IsValidHostName(ProxyHost) || !IsValidPort(ProxyPort)))) {
        RequestLines.Clear();
        Connected = false;
        tcp_->Close();
        FailLater(kHttpErrorBadHost);
        return true;
    }
    SendRequest(target_, RequestUri() + query, !dropsOpenRequest);
    return true;
}

void TWinSockVHttpClient::SendRequest(const THttpTarget& Target, const AnsiString& RequestTarget, bool MayReuse)
{
    RequestLines.Clear();
    RequestLines.Add("GET " + RequestTarget + " HTTP/1.0");
    RequestLines.Add("Host: " + Target.Host + ":" + IntToStr(Target.Port));
    for (int i = 0; i < ExtraHeaders.Count(); ++i)
        RequestLines.Add(ExtraHeaders.Strings(i));
    RequestLines.Add(AnsiString(kUserAgentLine));
    RequestLines.Add(AnsiString(kContentTypeLine));
    RequestLines.Add(AnsiString());
    const AnsiString connectHost = UseProxy ? ProxyHost : Target.Host;
    const int connectPort = UseProxy ? ProxyPort : Target.Port;
    // A connection is reused only when the last response said it stays open
    // (HTTP/1.0 closes otherwise, and a request written into that close would
    // be lost) and only for the server it goes to.
    if (Connected && (!MayReuse || Response.Connection != ckKeepAlive || tcp_->Host != connectHost ||
                      tcp_->Port != connectPort))
        Connected = false;
    // The address remembered from a lookup belongs to the name it was found for.
    if (tcp_->Host != connectHost)
        tcp_->Resolved = false;
    tcp_->Host = connectHost;
    tcp_->Port = connectPort;
    // Credentials go only to the server the owner named, not where a redirect leads.
    if (Target.Host == Host && Target.Port == Port) {
        if (AuthScheme == asBasic)
            RequestLines.Insert(1, BasicHeader());
        else if (AuthScheme == asDigest)
            RequestLines.Insert(1, DigestHeader());
    }
    if (Connected)
        tcp_->Write(RequestLines.Text());
    else
        tcp_->Open();
}

void TWinSockVHttpClient::FailLater(int ErrorCode)
{
    window_->Post(WM_HTTPFAILED, requestId_, ErrorCode);
}

void TWinSockVHttpClient::RestartIdleTimer()
{
    if (IdleTimeoutMs > 0)
        window_->SetTimer(kIdleTimer, static_cast<unsigned>(IdleTimeoutMs));
    else
        window_->KillTimer(kIdleTimer);
}

void TWinSockVHttpClient::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == kIdleTimer) {
        window_->KillTimer(kIdleTimer);
        Fail(kHttpErrorTimedOut);
        return;
    }
    if (Message.Msg == WM_HTTPFAILED) {
        if (Message.WParam == requestId_)
            Fail(static_cast<int>(Message.LParam));
        return;
    }
    DefWindowProc(Message);
}

// --- Connection events ---

void TWinSockVHttpClient::TcpConnected(TObject*)
{
    Connected = true;
    if (requestOpen_)
        RestartIdleTimer();
    tcp_->Write(RequestLines.Text());
}

void TWinSockVHttpClient::ResetResponse()
{
    headerEnd_ = 0;
    head_.clear();
    scanFrom_ = 0;
}

bool TWinSockVHttpClient::TakeReceived()
{
    std::size_t incoming = 0;
    for (int i = 0; i < tcp_->ReceiveQueue.Count(); ++i)
        incoming += tcp_->ReceiveQueue.Strings(i).size();
    const std::size_t size = ResponseText.size() + incoming;
    // The most the text of a response within the limits can hold: a body of
    // MaxResponseSize, and while the end of the header block is not known,
    // that block too (at most MaxResponseSize).
    const std::size_t ceiling = headerEnd_ != 0 ? MaxResponseSize : saturatingAdd(MaxResponseSize, MaxResponseSize);
    if (size > ceiling)
        return false;
    // Doubling, but never past the ceiling: a capped answer then holds at
    // most about twice the cap, the old buffer and the new one, while it grows.
    if (size > ResponseText.capacity())
        ReserveBulk(ResponseText, std::max(size, std::min(ResponseText.capacity() * 2, ceiling)));
    tcp_->ReadText(ResponseText);
    return true;
}

void TWinSockVHttpClient::TcpRead(TObject*)
{
    if (!requestOpen_) {
        // Bytes after a response that was already handled: nobody asked for them.
        tcp_->ReadText();
        return;
    }
    RestartIdleTimer();
    if (!TakeReceived()) {
        Fail(kHttpErrorResponseTooLarge);
        return;
    }
    ResponsePending = true;
    // Moving the header block out of the text below keeps this sum.
    receivedBytes_ = headerEnd_ + ResponseText.size();
    // The header block is looked for and parsed once; after that only the
    // body bytes are counted, so a long body costs linear time.
    if (headerEnd_ == 0) {
        const auto end = ResponseText.find(kHeaderEnd, scanFrom_);
        if (end == AnsiString::npos) {
            if (ResponseText.size() > MaxResponseSize) {
                Fail(kHttpErrorResponseTooLarge);
                return;
            }
            scanFrom_ = ResponseText.size() < kHeaderEnd.size() ? 0 : ResponseText.size() - (kHeaderEnd.size() - 1);
        } else {
            headerEnd_ = end + kHeaderEnd.size();
            Response.Parse(std::string_view(ResponseText).substr(0, headerEnd_));
            // The body then starts the text, so that it can be handed over
            // whole; only the bytes of this first read move.
            head_.assign(ResponseText, 0, headerEnd_);
            ResponseText.erase(0, headerEnd_);
            // Room for the announced body at once, instead of growing it read by read.
            if (Response.ContentLength > 0 && static_cast<std::size_t>(Response.ContentLength) <= MaxResponseSize)
                ReserveBulk(ResponseText, static_cast<std::size_t>(Response.ContentLength));
        }
    }
    if (headerEnd_ != 0 && ResponseText.size() > MaxResponseSize) {
        Fail(kHttpErrorResponseTooLarge);
        return;
    }
    const TLifeGuard::Token alive = guard_.Watch();
    const std::uintptr_t request = requestId_;
    FireFromCopy(OnProgress, this);
    // The handler may have freed this client, or ended or replaced the request.
    if (alive.expired() || request != requestId_ || !requestOpen_)
        return;
    if (IsComplete())
        Finish();
}

bool TWinSockVHttpClient::IsComplete() const
{
    return headerEnd_ != 0 && Response.ContentLength > 0 &&
           ResponseText.size() == static_cast<std::size_t>(Response.ContentLength);
}

bool TWinSockVHttpClient::IsShortBody()
{
    if (headerEnd_ == 0) {
        // Closed inside the header block: any length it announced was not reached.
        Response.Parse(ResponseText);
        return Response.ContentLength > 0;
    }
    return Response.ContentLength > 0 && ResponseText.size() < static_cast<std::size_t>(Response.ContentLength);
}

void TWinSockVHttpClient::TcpDisconnected(TObject*)
{
    Connected = false;
    const TLifeGuard::Token alive = guard_.Watch();
    if (requestOpen_) {
        if (!ResponsePending)
            Fail(kHttpErrorNoResponse);
        else if (IsShortBody())
            Fail(kHttpErrorShortBody);
        else
            Finish();
    }
    if (alive.expired())
        return;
    FireFromCopy(OnDisconnected, this);
}

void TWinSockVHttpClient::TcpError(TObject*, int ErrorCode)
{
    if (!requestOpen_) {
        // A kept-open connection failed while no request was waiting: it is
        // dropped, and the next Get connects anew.
        Connected = false;
        tcp_->Close();
        return;
    }
    Fail(ErrorCode);
}

void TWinSockVHttpClient::Cancel()
{
    // A late notice of the dropped request no longer matches.
    ++requestId_;
    dropRequest();
}

void TWinSockVHttpClient::Fail(int ErrorCode)
{
    if (!requestOpen_)
        return;
    dropRequest();
    FireFromCopy(OnError, this, ErrorCode);
}

void TWinSockVHttpClient::dropRequest()
{
    requestOpen_ = false;
    window_->KillTimer(kIdleTimer);
    ResponsePending = false;
    Connected = false;
    tcp_->Close();
    ReleaseLargeBuffers();
}

void TWinSockVHttpClient::ReleaseLargeBuffers()
{
    // Only the failed answer's own texts; a small one stays readable.
    tcp_->ReceiveQueue.Clear();
    if (ResponseText.capacity() <= kReleaseSize)
        return;
    AnsiString().swap(ResponseText);
#ifdef __GLIBC__
    // The smaller buffers the text grew through may still sit in the
    // allocator's heap; hand those pages back too.
    ::malloc_trim(0);
#endif
}

void TWinSockVHttpClient::Finish()
{
    if (!ResponsePending)
        return;
    ResponsePending = false;
    const bool hasBody = headerEnd_ != 0;
    if (!hasBody) {
        // Closed before the end of the header block: the whole text is headers.
        Response.Parse(ResponseText);
        ResponseHeaders.SetText(ResponseText);
    } else
        ResponseHeaders.SetText(std::string_view(head_).substr(0, headerEnd_ - kHeaderEnd.size()));
    if (isRedirect(Response.StatusCode)) {
        FollowRedirect();
        return;
    }
    const AnsiString challenge = FindChallenge(ResponseHeaders);
    if (!challenge.empty()) {
        AnswerChallenge(challenge);
        return;
    }
    requestOpen_ = false;
    window_->KillTimer(kIdleTimer);
    if (!hasBody) {
        FireFromCopy(OnReceived, this, AnsiString());
        return;
    }
    ResponseBody = ResponseText;
    if (EucJpToShiftJis) {
        FireFromCopy(OnReceived, this, ConvertEucJp(ResponseText));
        return;
    }
    // Lent to the handler from a local, so that Body stays valid even when the
    // handler frees this client; put back afterwards unless the handler
    // started another request, whose answer must not follow this one.
    const TLifeGuard::Token alive = guard_.Watch();
    const std::uintptr_t request = requestId_;
    AnsiString body = std::move(ResponseText);
    ResponseText.clear();
    ResponseBody = body;
    FireFromCopy(OnReceived, this, std::as_const(body));
    if (alive.expired())
        return;
    if (request == requestId_) {
        ResponseText = std::move(body);
        // A short text lives inside the string object: the move changed its address.
        ResponseBody = ResponseText;
    } else if (ResponseText.empty() && ResponseText.capacity() < body.capacity()) {
        // Nothing of the new answer has arrived yet: it gets the room of this
        // one, so that a client that asks again from its handler does not
        // fill fresh memory for every page.
        body.clear();
        ResponseText.swap(body);
    }
}

void TWinSockVHttpClient::FollowRedirect()
{
    THttpTarget next;
    const AnsiString location = headerValue(ResponseHeaders, kLocationHeader);
    if (location.empty() || ++redirects_ > kMaxRedirects || !ResolveLocation(location, target_, next)) {
        Fail(kHttpErrorRedirect);
        return;
    }
    AnsiString key = next.Host + ":" + IntToStr(next.Port) + next.PathAndQuery;
    if (std::find(visited_.begin(), visited_.end(), key) != visited_.end()) {
        Fail(kHttpErrorRedirect);
        return;
    }
    visited_.push_back(std::move(key));
    target_ = std::move(next);
    ResponseText.clear();
    ResetResponse();
    receivedBytes_ = 0;
    AnsiString requestTarget = target_.PathAndQuery;
    if (UseProxy)
        requestTarget =
            "http://" + target_.Host + (target_.Port != 80 ? ":" + IntToStr(target_.Port) : AnsiString()) + requestTarget;
    SendRequest(target_, requestTarget, true);
}

// --- Authentication ---

void TWinSockVHttpClient::AnswerChallenge(const AnsiString& Challenge)
{
    // Credentials were sent already for this Get: the owner hears of it
    // instead of waiting for an answer that will not come.
    if (AuthTried) {
        Fail(kHttpErrorAuthNotAnswered);
        return;
    }
    AuthTried = true;
    ParseChallenge(AuthParams, Challenge);
    ResponseText.clear();
    ResetResponse();
    receivedBytes_ = 0;
    switch (ChallengeScheme(Challenge)) {
    case asBasic:
        AuthScheme = asBasic;
        RequestLines.Insert(1, BasicHeader());
        break;
    case asDigest:
        RequestLines.Insert(1, DigestHeader());
        break;
    default:
        Fail(kHttpErrorAuthNotAnswered);
        return;
    }
    // Always over a new connection, also when the server kept this one open.
    Connected = false;
    tcp_->Open();
}

AnsiString TWinSockVHttpClient::FindChallenge(const TStringList& Lines)
{
    for (int i = 0; i < Lines.Count(); ++i) {
        const AnsiString& line = Lines.Strings(i);
        if (line.size() >= kChallengeHeader.size() &&
            SameText(std::string_view(line).substr(0, kChallengeHeader.size()), kChallengeHeader))
            return line;
    }
    return {};
}

int TWinSockVHttpClient::ChallengeScheme(std::string_view Line)
{
    if (Line.find("Basic") != std::string_view::npos || Line.find("basic") != std::string_view::npos)
        return asBasic;
    if (Line.find("Digest") != std::string_view::npos)
        return asDigest;
    return asNone;
}

void TWinSockVHttpClient::ParseChallenge(TStringList& List, std::string_view Line)
{
    // Names never hold "=" here (a quoted one is flushed, valueless, at its
    // closing quote), so a plain index keeps "replace the line of that name"
    // linear in the length of the line.
    std::vector<AnsiString> lines;
    std::unordered_map<AnsiString, std::size_t> index;
    THeaderTokens tokens(Line);
    while (tokens.Next()) {
        if (tokens.Name().empty() || tokens.Value().empty())
            continue;
        AnsiString line = tokens.Name() + "=" + tokens.Value();
        const auto [it, added] = index.emplace(UpperCase(tokens.Name()), lines.size());
        if (added)
            lines.push_back(std::move(line));
        else
            lines[it->second] = std::move(line);
    }
    List.Clear();
    for (const AnsiString& line : lines)
        List.Add(line);
}

AnsiString TWinSockVHttpClient::BasicHeader() const
{
    return "Authorization: Basic " + Base64Encode(UserName + ":" + Password);
}

AnsiString TWinSockVHttpClient::MakeCNonce()
{
    std::uniform_int_distribution<unsigned> part(0, 65534);
    AnsiString r;
    for (int i = 0; i < 4; ++i)
        r += hex(part(random_), "%4.4x");
    return r;
}

AnsiString TWinSockVHttpClient::DigestResponse() const
{
    const AnsiString nc = hex(static_cast<unsigned>(NonceCount + 1), "%8.8X");
    const AnsiString ha1 = MD5Hex(UserName + ":" + AuthParams.Values("realm") + ":" + Password);
    const AnsiString ha2 = MD5Hex(Method + ":" + digestUri(*this));
    return MD5Hex(ha1 + ":" + AuthParams.Values("nonce") + ":" + nc + ":" + CNonce + ":" + Qop + ":" + ha2);
}

AnsiString TWinSockVHttpClient::DigestHeader()
{
    CNonce = MakeCNonce();
    Qop = "auth";
    const AnsiString nc = hex(static_cast<unsigned>(NonceCount + 1), "%8.8X");
    AnsiString line = "Authorization: Digest ";
    line += "username=\"" + UserName + "\"";
    line += ", realm=\"" + AuthParams.Values("realm") + "\"";
    line += ", nonce=\"" + AuthParams.Values("nonce") + "\"";
    line += ", uri=\"" + digestUri(*this) + "\"";
    line += ", algorithm=" + AuthParams.Values("algorithm");
    line += ", qop=" + Qop;
    line += ", nc=" + nc;
    line += ", cnonce=\"" + CNonce + "\"";
    line += ", response=\"" + DigestResponse() + "\"";
    ++NonceCount;
    return line;
}
