#pragma once
// TWinSockVGetHost: turns a host name (or dotted address) into an IPv4 address
// without blocking, reporting the result through OnResolved or OnError.

#include "platform/async/HostResolver.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>

class TMessageWindow;
struct TMessage;

// Sender and an error code: an errno value from the socket layer, or a lookup
// error (kLookupErrorBase and above), or an HTTP client code (kHttpError...).
using TErrorEvent = std::function<void(TObject* Sender, int ErrorCode)>;
// Address in network byte order; Aliases lives only for the call.
using THostResolvedEvent =
    std::function<void(TObject* Sender, std::uint32_t Address, const AnsiString& Name, const TStringList& Aliases)>;

// Reads Name as dotted IPv4 text (as inet_addr does) into Address, network
// byte order; false when it is not one.
bool ParseDottedAddress(const AnsiString& Name, std::uint32_t& Address);

// The completion notice of a lookup on the object's hidden window.
constexpr unsigned WM_HOSTLOOKUP = 0x500;

class TWinSockVGetHost : public TPersistent {
public:
    TWinSockVGetHost();
    // Cancels a running lookup; no event follows.
    ~TWinSockVGetHost() override;

    // Starts a lookup (by address when Name is dotted IPv4 text), dropping one
    // still running. Exactly one of OnResolved or OnError follows, from the
    // event loop, unless the lookup is cancelled.
    void Lookup(const AnsiString& Name);
    void Cancel();
    bool Busy() const { return TaskHandle != 0; }

    TErrorEvent OnError;
    THostResolvedEvent OnResolved;

private:
    void WndProc(TMessage& Message);

    std::unique_ptr<TMessageWindow> Window;
    TTaskHandle TaskHandle = 0;
    THostEntry HostEntry;
    // Declared after Window: destroyed first, so it never posts to a freed window.
    THostResolver Resolver;
};
