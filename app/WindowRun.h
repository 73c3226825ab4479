#pragma once
// The window's run, from the single-window claim to the window's end: the
// only entry of the window library (libpemvik-window.so), which the program
// loads when it shows a window, so that a command-line run never loads the
// widgets. Plain C across the boundary: each side has its own copy of the
// static libraries and their state, so what main() parsed is handed over as
// values and set up again on this side.

extern "C" {

struct TWindowRunArguments {
    int* Argc;                // main()'s, for the application object
    char** Argv;
    const char* DataDir;      // --data-dir, already checked; null for the XDG data folder
    const char* ListingHost;  // --listing-host's host, already checked; null for the setting's
    int ListingPort;          // its port; 0 for none
};

// Gives the program's exit status. The library exports this alone.
__attribute__((visibility("default"))) int PemvikRunWindow(const TWindowRunArguments* Start);

}  // extern "C"

// The library's file name, and the entry's name for dlsym.
inline constexpr const char* kWindowLibraryFile = "libpemvik-window.so";
inline constexpr const char* kWindowRunEntry = "PemvikRunWindow";
using TWindowRunEntry = int (*)(const TWindowRunArguments*);
