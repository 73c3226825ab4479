#pragma once
// Start-up and clean-up of the sockets and host lookup libraries, once per
// run of the program: main() holds a TSocketLibrary for its whole life.

// Every call must be matched by SocketLibraryCleanup; calls nest, and only the
// outermost pair does the work.
void SocketLibraryStartup();
void SocketLibraryCleanup();

class TSocketLibrary {
public:
    TSocketLibrary() { SocketLibraryStartup(); }
    ~TSocketLibrary() { SocketLibraryCleanup(); }
    TSocketLibrary(const TSocketLibrary&) = delete;
    TSocketLibrary& operator=(const TSocketLibrary&) = delete;
};
