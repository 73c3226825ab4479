#include "platform/async/SocketLibrary.h"

#include <ares.h>

namespace {
int users = 0;
}

void SocketLibraryStartup()
{
    // Writes to a connection the peer has closed fail with EPIPE instead of a
    // signal because every send passes MSG_NOSIGNAL; only c-ares needs starting.
    if (users++ == 0)
        ares_library_init(ARES_LIB_INIT_ALL);
}

void SocketLibraryCleanup()
{
    if (users > 0 && --users == 0)
        ares_library_cleanup();
}
