/*
 * Runs one host lookup at a time. Lookup keeps the resolver's task handle, WndProc accepts only
 * the notice carrying it, and Cancel zeroes it, so nonzero means busy. Every lookup is given the
 * same HostEntry, which WndProc reads once the notice reports no error.
 */
#include "net/WinSockVGet.h"

#include "platform/async/LifeGuard.h"
#include "platform/async/MessageWindow.h"

#include <arpa/inet.h>

bool ParseDottedAddress(const AnsiString& Name, std::uint32_t& Address)
{
    in_addr parsed{};
    if (Name.empty() || Name.find('\0') != AnsiString::npos || ::inet_aton(Name.c_str(), &parsed) == 0)
        return false;
    Address = parsed.s_addr;
    return true;
}

TWinSockVGetHost::TWinSockVGetHost() : Window(std::make_unique<TMessageWindow>([this](TMessage& m) { WndProc(m); })) {}

TWinSockVGetHost::~TWinSockVGetHost()
{
    Cancel();
}

void TWinSockVGetHost::Lookup(const AnsiString& Name)
{
    Cancel();
    std::uint32_t address = 0;
    if (ParseDottedAddress(Name, address))
        TaskHandle = Resolver.GetHostByAddr(Window.get(), WM_HOSTLOOKUP, address, &HostEntry);
    else
        TaskHandle = Resolver.GetHostByName(Window.get(), WM_HOSTLOOKUP, Name, &HostEntry);
}

void TWinSockVGetHost::Cancel()
{
    if (TaskHandle != 0) {
        Resolver.Cancel(TaskHandle);
        TaskHandle = 0;
    }
}

void TWinSockVGetHost::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_HOSTLOOKUP) {
        DefWindowProc(Message);
        return;
    }
    // A late notice of a lookup that was cancelled or replaced.
    if (TaskHandle == 0 || Message.WParam != TaskHandle)
        return;
    // Cleared before either event, so a handler finds Busy() false.
    TaskHandle = 0;
    const int error = NoticeError(Message.LParam);
    if (error != 0) {
        FireFromCopy(OnError, this, error);
        return;
    }
    TStringList aliases;
    for (const AnsiString& alias : HostEntry.Aliases)
        aliases.Add(alias);
    // A success without addresses still reaches OnResolved, with address 0.
    const std::uint32_t address = HostEntry.Addresses.empty() ? 0 : HostEntry.Addresses.front();
    const AnsiString name = HostEntry.Name;
    // The handler may free this object: the locals above are all it uses.
    FireFromCopy(OnResolved, this, address, name, aliases);
}
