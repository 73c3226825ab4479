#pragma once
// TApplication: the program's application object over QApplication, with the
// message loop, the screen font, and the default handler that reports an
// error left unhandled by an event handler instead of ending the program.

#include "platform/core/AnsiStrings.h"

#include <functional>
#include <memory>

class QApplication;
class QString;

// Message: the error's text (CP932).
using TExceptionEvent = std::function<void(const AnsiString& Message)>;

class TApplication {
public:
    // Makes the QApplication, unless one exists already (then errors leaving
    // event handlers are not caught), and sets the Japanese gothic face as
    // every control's font.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Runs the message loop until the last window closes or Terminate; gives
    // the loop's exit code.
    int Run();
    void Terminate();
    // Handles every event that is waiting, then returns.
    void ProcessMessages();
    // Shows Text (CP932) in a modal error box titled Title.
    void ShowError(const AnsiString& Text);
    // The default handler: OnException when set, else ShowError.
    void HandleException(const AnsiString& Message);

    AnsiString Title;
    TExceptionEvent OnException;

private:
    std::unique_ptr<QApplication> own_;
};

// Text with a place to break, shown as nothing, after every "/" or "\" and
// within every run of more than Longest characters without a blank, so that
// a message with a long path wraps to the width of its box.
QString BreakableText(const QString& Text, int Longest = 40);

// The one application object; nil outside its life.
extern TApplication* Application;
