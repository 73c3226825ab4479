/*
 * Sends key presses to the X server through its own display connection and the XTest extension.
 * key splits a combination at its plus signs, looks up a key code for each part, then presses them
 * in order and releases them in reverse.
 */
#include "testsupport/XKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <vector>

namespace testsupport {

XKeys::XKeys()
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw std::runtime_error("no X display to send keys to (DISPLAY unset or unreachable)");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        XCloseDisplay(display_);
        throw std::runtime_error("the X server has no XTest extension");
    }
}

XKeys::~XKeys()
{
    XCloseDisplay(display_);
}

void XKeys::key(const std::string& Combo)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // A lone "+" is the plus key, not a separator.
    for (std::string::size_type at; (at = Combo.find('+', start + 1)) != std::string::npos; start = at + 1)
        parts.push_back(Combo.substr(start, at - start));
    parts.push_back(Combo.substr(start));

    std::vector<KeyCode> codes;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string name = parts[i];
        // The short names stand for modifiers only before the last part; the last part is looked
        // up as written.
        if (i + 1 < parts.size()) {
            if (name == "ctrl")
                name = "Control_L";
            else if (name == "shift")
                name = "Shift_L";
            else if (name == "alt")
                name = "Alt_L";
        }
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        // Codes are looked up before the first press, so an unknown name throws without leaving a
        // modifier held down.
        if (code == 0)
            throw std::invalid_argument("no such key: " + name + " in " + Combo);
        codes.push_back(code);
    }
    for (const KeyCode code : codes)
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    // Xlib buffers requests; XSync sends them and waits until the server has processed them.
    XSync(display_, False);
}

}  // namespace testsupport
