#pragma once
// A retriever's request to the listing site as the host setting allows it:
// kept apart from the setting itself, which the command line reads without
// any network code.

#include "platform/core/AnsiStrings.h"
#include "retrieval/ListingHost.h"

class TLaterCall;
class TWinSockVHttpClient;

// Points Client at the listing site: its Host, and its Port when the setting
// names one. A refused setting leaves Client as it was; the result says why.
THostSetting ApplyListingHost(TWinSockVHttpClient& Client);
// Sends Client's request when Host is usable (ErrorText emptied), and true.
// Otherwise nothing is sent to a host nobody could have meant: ErrorText takes
// the setting's message, Refusal is queued so the failure arrives from the
// event loop, and false. A refusal queued before is dropped either way.
bool SendUnlessRefused(TWinSockVHttpClient& Client, const THostSetting& Host, TLaterCall& Refusal,
                       AnsiString& ErrorText);
