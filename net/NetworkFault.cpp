/*
 * Translates one integer error code into the facts that a message to the user needs. The code
 * space is shared by three sources: errno values at the bottom, lookup codes from
 * kLookupErrorBase, and the client's own from kHttpErrorBase. NetworkErrorFacts reads the code
 * twice, once for its kind and once for its wording, so a new code may need a case in both
 * switches.
 */
#include "net/NetworkFault.h"

#include "net/WinSockVHttpClient.h"
#include "platform/async/HostResolver.h"

#include <cerrno>
#include <cstring>

namespace {

// The code's own words: the system's for an errno value, the client's for its own.
AnsiString codeDetail(int Code)
{
    switch (Code) {
    case kHttpErrorAuthNotAnswered:
        return "authentication challenge not answered";
    case kHttpErrorResponseTooLarge:
        return "response too large";
    case kHttpErrorNoResponse:
        return "connection closed without a response";
    case kHttpErrorTimedOut:
        return "no data within the time limit";
    case kHttpErrorShortBody:
        return "connection closed before the announced length";
    case kHttpErrorRedirect:
        return "redirect not followed";
    case kHttpErrorBadHost:
        return "invalid host";
    case kLookupNoData:
        return "host has no address";
    case kLookupNotFound:
        return "host not found";
    case kLookupBadName:
        return "invalid host name";
    case kLookupTimeout:
        return "host lookup timed out";
    default:
        break;
    }
    // Named codes have returned already. The base is taken off to show the lookup's own number:
    // kLookupErrorBase + 3, if it has no case above, reads "host lookup error 3".
    if (Code >= kLookupErrorBase && Code < kHttpErrorBase)
        return "host lookup error " + IntToStr(Code - kLookupErrorBase);
    if (Code >= kHttpErrorBase)
        return "error " + IntToStr(Code);
    // What remains lies below both bases and is read as an errno value.
    return AnsiString(std::strerror(Code)) + " (errno " + IntToStr(Code) + ")";
}

}  // namespace

TNetworkFault NetworkFaultOfCode(int Code)
{
    switch (Code) {
    case ECONNREFUSED:
        return TNetworkFault::Refused;
    case ETIMEDOUT:
    case kHttpErrorTimedOut:
    // A connection closed before any response counts as no answer, while one closed in the middle
    // of the body counts as cut.
    case kHttpErrorNoResponse:
    case kLookupTimeout:
        return TNetworkFault::NoAnswer;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case kHttpErrorShortBody:
        return TNetworkFault::Cut;
    case kLookupNotFound:
    case kLookupNoData:
        return TNetworkFault::NotFound;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        return TNetworkFault::Unreachable;
    case kHttpErrorBadHost:
    case kLookupBadName:
        return TNetworkFault::BadHost;
    case kHttpErrorResponseTooLarge:
        return TNetworkFault::TooLarge;
    case kHttpErrorRedirect:
        return TNetworkFault::Redirect;
    case kHttpErrorAuthNotAnswered:
        return TNetworkFault::AuthRefused;
    default:
        break;
    }
    // Lookup codes without a case of their own still keep their kind; other codes left over become
    // Other.
    if (Code >= kLookupErrorBase && Code < kHttpErrorBase)
        return TNetworkFault::Lookup;
    return TNetworkFault::Other;
}

TNetworkErrorFacts NetworkErrorFacts(int Code, const AnsiString& Host, int Port)
{
    TNetworkErrorFacts facts;
    facts.Fault = NetworkFaultOfCode(Code);
    facts.Host = Host;
    facts.Port = Port;
    facts.Detail = codeDetail(Code);
    return facts;
}
