#pragma once
// TApplication: the program's application object over QApplication, with the
// message loop, the screen font and a message box for errors.

#include "platform/core/AnsiStrings.h"

#include <memory>

class QApplication;

class TApplication {
public:
    // Makes the QApplication (or uses the one that exists) and sets the
    // Japanese gothic face as every control's font.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Runs the message loop until the last window closes or Terminate; gives
    // the loop's exit code.
    int Run();
    void Terminate();
    // Shows Text (CP932) in a modal error box.
    void ShowError(const AnsiString& Text);
    // Handles every event that is waiting, then returns.
    void ProcessMessages();

    AnsiString Title;

private:
    std::unique_ptr<QApplication> own_;
};

// The one application object; nil outside its life.
extern TApplication* Application;
