#include "net/WinSockVTcpClient.h"

#include "net/BulkBuffer.h"
#include "platform/async/AsyncSocket.h"
#include "platform/async/MessageWindow.h"

#include <algorithm>
#include <cerrno>

TWinSockVClient::TWinSockVClient()
    : Window(std::make_unique<TMessageWindow>([this](TMessage& m) { WndProc(m); })),
      HostLookup(std::make_unique<TWinSockVGetHost>())
{
    HostLookup->OnResolved = [this](TObject* Sender, std::uint32_t Address, const AnsiString& Name,
                                    const TStringList& Aliases) { LookupResolved(Sender, Address, Name, Aliases); };
    HostLookup->OnError = [this](TObject* Sender, int ErrorCode) { LookupFailed(Sender, ErrorCode); };
}

TWinSockVClient::~TWinSockVClient()
{
    Close();
    Socket.reset();
    HostLookup.reset();
    Window.reset();
}

std::uintptr_t TWinSockVClient::SocketHandle() const
{
    return Socket ? Socket->Handle() : INVALID_SOCKET_HANDLE;
}

void TWinSockVClient::Open()
{
    Close();
    std::uint32_t address = 0;
    if (ParseDottedAddress(Host, address))
        Connect(address);
    else if (Resolved)
        Connect(Address);
    else {
        stage_ = TTcpStage::LookingUp;
        HostLookup->Lookup(Host);
    }
}

void TWinSockVClient::Close()
{
    ++opening_;
    stage_ = TTcpStage::Closed;
    HostLookup->Cancel();
    if (Socket)
        Socket->Close();
    Socket.reset();
}

void TWinSockVClient::Write(const AnsiString& Text)
{
    SendQueue.Add(Text);
    Window->Post(WM_SOCKETNOTICE, SocketHandle(), MakeNoticeParam(FD_WRITE, 0));
}

AnsiString TWinSockVClient::ReadText()
{
    AnsiString text;
    ReadText(text);
    return text;
}

void TWinSockVClient::ReadText(AnsiString& Text)
{
    std::size_t size = Text.size();
    for (int i = 0; i < ReceiveQueue.Count(); ++i)
        size += ReceiveQueue.Strings(i).size();
    if (size > Text.capacity())
        ReserveBulk(Text, std::max(size, Text.capacity() * 2));
    for (int i = 0; i < ReceiveQueue.Count(); ++i)
        Text += ReceiveQueue.Strings(i);
    ReceiveQueue.Clear();
}

void TWinSockVClient::LookupResolved(TObject*, std::uint32_t FoundAddress, const AnsiString&, const TStringList&)
{
    Address = FoundAddress;
    Resolved = true;
    Connect(Address);
}

void TWinSockVClient::LookupFailed(TObject*, int ErrorCode)
{
    RaiseError(ErrorCode);
}

void TWinSockVClient::RaiseError(int ErrorCode)
{
    stage_ = TTcpStage::Closed;
    FireFromCopy(OnError, this, ErrorCode);
}

void TWinSockVClient::PostError(int ErrorCode)
{
    Window->Post(WM_SOCKETFAILED, opening_, ErrorCode);
}

void TWinSockVClient::Connect(std::uint32_t ToAddress)
{
    // Open runs inside the owner's call; a failure found here is posted, so
    // that the owner never hears of it before that call has returned.
    // A socket that fails below stays open until the next Open, Close or the destructor.
    stage_ = TTcpStage::Connecting;
    Socket = std::make_unique<TAsyncSocket>();
    if (const int error = Socket->Create(); error != 0) {
        PostError(error);
        return;
    }
    if (const int error = Socket->AsyncSelect(Window.get(), WM_SOCKETNOTICE, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
        error != 0) {
        PostError(error);
        return;
    }
    const int error = Socket->Connect(ToAddress, static_cast<std::uint16_t>(Port));
    if (error == 0)
        Window->Post(WM_SOCKETNOTICE, Socket->Handle(), MakeNoticeParam(FD_CONNECT, 0));
    else if (error != EINPROGRESS)
        PostError(error);
}

void TWinSockVClient::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_SOCKETFAILED) {
        // Only for the Open it was found in.
        if (Message.WParam == opening_)
            RaiseError(static_cast<int>(Message.LParam));
        return;
    }
    if (Message.Msg != WM_SOCKETNOTICE) {
        DefWindowProc(Message);
        return;
    }
    // A notice for a socket closed meanwhile.
    if (Message.WParam != SocketHandle())
        return;
    if (const int error = NoticeError(Message.LParam); error != 0) {
        RaiseError(error);
        return;
    }
    switch (NoticeEvent(Message.LParam)) {
    case FD_READ:
        ReceiveAvailable();
        break;
    case FD_WRITE:
        SendQueued();
        break;
    case FD_CONNECT:
        stage_ = TTcpStage::Open;
        FireFromCopy(OnConnect, this);
        break;
    case FD_CLOSE:
        FireFromCopy(OnDisconnect, this);
        break;
    default:
        break;
    }
}

void TWinSockVClient::ReceiveAvailable()
{
    bool got = false;
    // At most MaxPiecesPerNotice reads per notice: a fast server then cannot
    // hold the event loop (and every other window) for a whole transfer, and
    // the pieces are taken and freed as they come. What is left raises the
    // next read notice at once.
    for (int pieces = 0; pieces < MaxPiecesPerNotice; ++pieces) {
        AnsiString piece(ReceiveSize, '\0');
        int error = 0;
        const long n = Socket ? Socket->Recv(piece.data(), piece.size(), error) : (error = EBADF, -1L);
        if (n == 0)
            break;
        if (n < 0) {
            if (error != EWOULDBLOCK) {
                // The pieces read so far stay queued; no OnRead for them.
                RaiseError(error);
                return;
            }
            break;
        }
        piece.resize(static_cast<std::size_t>(n));
        ReceiveQueue.Add(piece);
        got = true;
    }
    if (got)
        FireFromCopy(OnRead, this);
}

void TWinSockVClient::SendQueued()
{
    if (SendQueue.Count() == 0) {
        FireFromCopy(OnWrite, this);
        return;
    }
    AnsiString text;
    for (int i = 0; i < SendQueue.Count(); ++i)
        text += SendQueue.Strings(i);
    SendQueue.Clear();
    int error = 0;
    const long sent = Socket ? Socket->Send(text.data(), text.size(), error) : (error = EBADF, -1L);
    if (sent < 0 && error != EWOULDBLOCK) {
        RaiseError(error);
        return;
    }
    // What the connection did not take waits for the next write notice, which
    // the socket sends once there is room again.
    const std::size_t taken = sent < 0 ? 0 : static_cast<std::size_t>(sent);
    if (taken < text.size())
        SendQueue.Add(text.substr(taken));
}
