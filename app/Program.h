#pragma once
// The program's run, from the window's creation to its destruction.

class TApplication;
class TSingleWindow;

// Creates the window (data module, then its frames), shows it, runs the
// message loop until it closes, then frees it. What the first paint does not
// show (a long stored channel list, the tabs behind the one in front) is done
// right after it, so that the window shows first.
// When the stored values cannot be read, the error goes to the application's
// handler (a message box, in Japanese) and the result is 1, with the database
// file left as it was. Needs the sockets library started.
// Single, when given, holds the data folder (its Claim answered First): it
// answers later starts while the window runs and brings it to the front.
int RunProgram(TApplication& App, TSingleWindow* Single = nullptr);
