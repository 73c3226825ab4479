#pragma once
// Real key presses on the X server of $DISPLAY, sent through the XTest extension as a
// keyboard sends them: they reach whichever window has the input focus, through the X
// server and the toolkit's own event path, not as events made up inside the program.

#include <string>

typedef struct _XDisplay Display;

namespace testsupport {

class XKeys {
public:
    // Opens its own connection to $DISPLAY; throws std::runtime_error when there is none
    // or the server lacks XTest.
    XKeys();
    ~XKeys();
    XKeys(const XKeys&) = delete;
    XKeys& operator=(const XKeys&) = delete;

    // Presses and releases a key with its modifiers, written as xdotool writes them:
    // "Tab", "space", "shift+Tab", "ctrl+Tab", "ctrl+Page_Down", "ctrl+f". Throws
    // std::invalid_argument for a key name X does not know.
    void key(const std::string& Combo);

private:
    Display* display_ = nullptr;
};

}  // namespace testsupport
