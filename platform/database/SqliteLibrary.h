#pragma once
// The SQLite library as every connection of the program wants it, set once
// per process before the first connection opens.

// Call before opening a connection; later calls do nothing.
void PrepareSqliteLibrary();
