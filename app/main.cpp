// Pemvik: the reception set-up screen of the TV programme guide.

#include "app/Program.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"

int main(int argc, char** argv)
{
    // The sockets and lookup libraries come first and go last, around every window.
    TSocketLibrary sockets;
    TApplication application(argc, argv);
    application.Title = "Pemvik";
    return RunProgram(application);
}
