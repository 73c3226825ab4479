#pragma once
// TWinSockVClient: one outgoing TCP connection driven by socket notices: it
// resolves the host when needed, connects without blocking, sends queued text
// and collects received text, reporting every step through events.
//
// The program starts the socket libraries once, in main(), before any client
// exists: hold a TSocketLibrary (platform/async/SocketLibrary.h) for the run.

#include "net/WinSockVGet.h"
#include "platform/async/LifeGuard.h"
#include "platform/async/SocketLibrary.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>

class TAsyncSocket;
class TMessageWindow;
struct TMessage;

// The socket notice on the client's hidden window: WParam the socket handle,
// LParam the FD_* event in the low 16 bits and the error above them.
constexpr unsigned WM_SOCKETNOTICE = 0x501;
// A failure found while starting a connection, reported from the event loop:
// WParam the number of the Open it belongs to, LParam the error.
constexpr unsigned WM_SOCKETFAILED = 0x502;

// Where a connection stands: for the user's note of what is being waited for.
enum class TTcpStage : unsigned char { Closed, LookingUp, Connecting, Open };

class TWinSockVClient : public TPersistent {
public:
    TWinSockVClient();
    // Closes the connection; no event follows.
    ~TWinSockVClient() override;

    // Connects to Host and Port (after a lookup when needed); OnConnect or
    // OnError follows, always from the event loop (also when the socket cannot
    // even be made). Starts over from a closed state.
    void Open();
    // Cancels a running lookup and closes the socket; no event follows.
    void Close();
    // Queues Text and posts a write notice, so that it is sent from the event
    // loop. Text that the connection cannot take at once stays queued for the
    // next write notice.
    void Write(const AnsiString& Text);
    // All received pieces joined in order; the queue is emptied.
    AnsiString ReadText();
    // The same, appended to Text (saves a copy of large responses).
    void ReadText(AnsiString& Text);
    // The current socket's handle; INVALID_SOCKET_HANDLE when there is none.
    std::uintptr_t SocketHandle() const;
    // Closed after Close (and before the first Open), also after an error.
    TTcpStage Stage() const { return stage_; }

    bool Resolved = false;
    std::uint32_t Address = 0;  // network byte order; found by the first lookup
    int Port = 0;
    AnsiString Host;
    TStringList SendQueue;
    TStringList ReceiveQueue;

    TNotifyEvent OnWrite;
    TNotifyEvent OnDisconnect;
    TNotifyEvent OnConnect;
    TNotifyEvent OnRead;
    TErrorEvent OnError;

    // Bytes asked for per receive call, and receive calls per read notice.
    // Each call costs a system call and an acknowledgement; at 16 KiB a large
    // answer takes half the calls that 8 KiB took.
    static constexpr std::size_t ReceiveSize = 16384;
    static constexpr int MaxPiecesPerNotice = 64;

private:
    void WndProc(TMessage& Message);
    void LookupResolved(TObject* Sender, std::uint32_t Address, const AnsiString& Name, const TStringList& Aliases);
    void LookupFailed(TObject* Sender, int ErrorCode);
    void Connect(std::uint32_t Address);
    void ReceiveAvailable();
    void SendQueued();
    void RaiseError(int ErrorCode);
    // Reports ErrorCode from the event loop, unless Open or Close comes first.
    void PostError(int ErrorCode);

    std::unique_ptr<TMessageWindow> Window;
    std::unique_ptr<TWinSockVGetHost> HostLookup;
    std::unique_ptr<TAsyncSocket> Socket;
    std::uintptr_t opening_ = 0;  // counts Open and Close calls
    TTcpStage stage_ = TTcpStage::Closed;
    TLifeGuard guard_;
};
