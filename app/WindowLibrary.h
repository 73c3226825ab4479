#pragma once
// Finding and loading the window library (WindowRun.h) from the program's
// own folder, so that the build tree and an installed package each use
// their own copy.

#include "app/WindowRun.h"

#include <string>

struct TWindowLibrary {
    TWindowRunEntry Run = nullptr;  // null when it could not be loaded
    std::string Path;               // the file tried last
    std::string Error;              // when Run is null: the loader's words
};

// Loads the library next to the program's file, else in the package's
// private folder relative to it. It stays loaded for the rest of the run.
TWindowLibrary LoadWindowLibrary();
