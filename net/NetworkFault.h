#pragma once
// The client's OnError codes read as the facts of a network error, for the
// user's text (messages/ErrorMessages.h): the kind of fault, where, and the
// code's own words as the detail.

#include "messages/ErrorMessages.h"

// The kind of an OnError code of the HTTP client: errno values, lookup codes
// (kLookupErrorBase and above) and the client's own (kHttpError...).
TNetworkFault NetworkFaultOfCode(int Code);
// Facts for an OnError code, its detail being the code's own words.
TNetworkErrorFacts NetworkErrorFacts(int Code, const AnsiString& Host, int Port);
