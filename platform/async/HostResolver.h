#pragma once
// THostResolver: asynchronous IPv4 host lookup on c-ares, by name or by
// address. /etc/hosts is read before DNS is asked, so "localhost" resolves
// without a network, and names under ".invalid" never resolve (RFC 6761).
// Each lookup ends in one completion message posted to the window it was
// started for: WParam the task handle, LParam MakeNoticeParam(0, error), the
// entry filled before the post when error is 0. A cancelled lookup posts nothing.

#include "platform/core/AnsiStrings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TMessageWindow;

// A resolved host: its official name, its aliases and its IPv4 addresses
// (network byte order, ready for a socket address).
struct THostEntry {
    AnsiString Name;
    std::vector<AnsiString> Aliases;
    std::vector<std::uint32_t> Addresses;
};

// Never 0 and never reused during a run.
using TTaskHandle = std::uintptr_t;

// Lookup errors are c-ares status codes moved up by this base, so that they
// cannot be mistaken for the errno values of the socket layer.
constexpr int kLookupErrorBase = 20000;
constexpr int kLookupNoData = kLookupErrorBase + 1;     // ARES_ENODATA
constexpr int kLookupNotFound = kLookupErrorBase + 4;   // ARES_ENOTFOUND
constexpr int kLookupBadName = kLookupErrorBase + 8;    // ARES_EBADNAME: refused before it started
constexpr int kLookupTimeout = kLookupErrorBase + 12;   // ARES_ETIMEOUT

class THostResolver {
public:
    THostResolver();
    // Cancels every lookup still running; nothing is posted for them.
    ~THostResolver();
    THostResolver(const THostResolver&) = delete;
    THostResolver& operator=(const THostResolver&) = delete;

    // Window and Entry must stay valid until the completion has been posted or
    // the lookup cancelled. A lookup that cannot even start (an empty or
    // over-long name, a failing library) still completes, with its error.
    TTaskHandle GetHostByName(TMessageWindow* Window, unsigned Msg, const AnsiString& Name, THostEntry* Entry);
    // Address in network byte order.
    TTaskHandle GetHostByAddr(TMessageWindow* Window, unsigned Msg, std::uint32_t Address, THostEntry* Entry);
    // No completion is posted for Task after this (one already queued stays
    // queued: the owner tells it by its task handle).
    void Cancel(TTaskHandle Task);

    struct Query;
    class Engine;

private:
    TTaskHandle fail(TMessageWindow* Window, unsigned Msg, int Error);

    std::unique_ptr<Engine> engine_;
};
