/*
 * Runs IPv4 lookups on one c-ares channel driven by the Qt event loop, without a thread of its
 * own. A lookup is stored as a Query in the engine's map and its raw pointer goes to c-ares, which
 * hands it back to completed(); that fills the entry, posts the result and erases the Query.
 * Socket notifiers and a timer feed process(), and rearm() has to follow whatever may change the
 * next deadline. Lookups refused before they start go through fail(), so the caller gets a task
 * handle and a message either way.
 */
#include "platform/async/HostResolver.h"

#include "platform/async/MessageWindow.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <ares.h>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

// The header spells these numbers out without including ares.h; the build stops here if they ever
// differ from the library's.
static_assert(kLookupNoData == kLookupErrorBase + ARES_ENODATA);
static_assert(kLookupNotFound == kLookupErrorBase + ARES_ENOTFOUND);
static_assert(kLookupBadName == kLookupErrorBase + ARES_EBADNAME);
static_assert(kLookupTimeout == kLookupErrorBase + ARES_ETIMEOUT);

namespace {

TTaskHandle nextTask()
{
    static TTaskHandle last = 0;
    // Shared by started and refused lookups, so their handles cannot clash.
    return ++last;
}

bool endsWithInvalid(std::string_view name)
{
    // One trailing dot marks a fully qualified name and is ignored: "foo.invalid." is treated as
    // "foo.invalid".
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    constexpr std::string_view tld = "invalid";
    if (name.size() < tld.size() || !SameText(name.substr(name.size() - tld.size()), tld))
        return false;
    // The match must be a whole label. "foo.invalid" has a dot at index 3, just before the suffix,
    // and passes; "notinvalid" has a 't' there and does not.
    return name.size() == tld.size() || name[name.size() - tld.size() - 1] == '.';
}

}  // namespace

// Owned by the engine's map while c-ares holds a plain pointer to it. It therefore has to live
// until completed() runs, even when cancelled.
struct THostResolver::Query {
    Engine* engine;
    TTaskHandle task;
    TMessageWindow* window;
    unsigned msg;
    THostEntry* entry;
    bool cancelled = false;
};

// One c-ares channel on the Qt event loop: its sockets are watched with
// socket notifiers and its retransmissions driven by a single-shot timer.
class THostResolver::Engine : public QObject {
public:
    // On a timeout no socket is ready, so both arguments are ARES_SOCKET_BAD and c-ares only
    // handles expired queries.
    Engine() { timer_.setSingleShot(true); QObject::connect(&timer_, &QTimer::timeout, this, [this] { process(ARES_SOCKET_BAD, ARES_SOCKET_BAD); }); }

    ~Engine() override
    {
        // Completes every query with ARES_EDESTRUCTION; none of them posts.
        for (auto& [task, query] : queries_)
            query->cancelled = true;
        // Done in the body, while the maps still exist: c-ares calls completed() and socketState()
        // from here, and they change queries_ and watches_.
        if (channel_)
            ares_destroy(channel_);
    }

    // 0 or the c-ares status of the failure.
    int ready()
    {
        // The channel is created on the first lookup and then shared. After a failure it stays
        // null, so the next lookup tries again.
        if (channel_)
            return 0;
        ares_options options{};
        options.sock_state_cb = &Engine::socketState;
        options.sock_state_cb_data = this;
        options.lookups = const_cast<char*>("fb");  // /etc/hosts first, then DNS
        // c-ares reads only the option fields named in this mask.
        const int status = ares_init_options(&channel_, &options, ARES_OPT_SOCK_STATE_CB | ARES_OPT_LOOKUPS);
        if (status != ARES_SUCCESS)
            channel_ = nullptr;
        return status;
    }

    Query* add(TMessageWindow* window, unsigned msg, THostEntry* entry)
    {
        auto query = std::make_unique<Query>(Query{this, nextTask(), window, msg, entry});
        Query* raw = query.get();
        // The map holds the Query by pointer, so the address given to c-ares stays the same as
        // entries come and go.
        queries_.emplace(raw->task, std::move(query));
        return raw;
    }

    void cancel(TTaskHandle task)
    {
        const auto it = queries_.find(task);
        // A finished or refused task is not in the map, so cancelling it does nothing.
        if (it == queries_.end())
            return;
        it->second->cancelled = true;
        // Stop the network traffic too when nothing else is waiting; c-ares can
        // only cancel a whole channel.
        for (const auto& [other, query] : queries_)
            if (!query->cancelled)
                return;
        // Reached only when all queries left are cancelled. With A and B running, cancelling A
        // just marks it; cancelling B then ends both, and completed() erases them. That is why
        // this call stands after the loop over the map.
        ares_cancel(channel_);
        rearm();
    }

    ares_channel channel() const { return channel_; }

    static void completed(void* arg, int status, int /*timeouts*/, hostent* host)
    {
        auto* query = static_cast<Query*>(arg);
        // Kept in a local because the erase at the end destroys the query.
        Engine* engine = query->engine;
        if (!query->cancelled && status != ARES_EDESTRUCTION) {
            if (status == ARES_SUCCESS && host && host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list &&
                host->h_addr_list[0]) {
                // The entry is written only on success; a failed or cancelled lookup leaves it as
                // it was.
                THostEntry& entry = *query->entry;
                entry.Name = host->h_name ? host->h_name : "";
                entry.Aliases.clear();
                for (char** alias = host->h_aliases; alias && *alias; ++alias)
                    entry.Aliases.emplace_back(*alias);
                entry.Addresses.clear();
                for (char** address = host->h_addr_list; *address; ++address) {
                    std::uint32_t value;
                    // The list holds plain char pointers with no promise of alignment, so the four
                    // bytes are copied, which also keeps their network order.
                    std::memcpy(&value, *address, sizeof value);
                    entry.Addresses.push_back(value);
                }
                query->window->Post(query->msg, query->task, MakeNoticeParam(0, 0));
            } else {
                // A success without a usable IPv4 address is reported as no data, 20000 + 1 =
                // 20001, so that error 0 always means a filled entry.
                const int error = status == ARES_SUCCESS ? ARES_ENODATA : status;
                query->window->Post(query->msg, query->task, MakeNoticeParam(0, kLookupErrorBase + error));
            }
        }
        // Also runs for cancelled queries, since this is where a Query is released once c-ares is
        // done with it.
        engine->queries_.erase(query->task);
    }

    // Runs c-ares on the sockets that are ready, then sets the timer for its
    // next retransmission.
    void process(ares_socket_t readable, ares_socket_t writable)
    {
        if (!channel_)
            return;
        ares_process_fd(channel_, readable, writable);
        rearm();
    }

    void rearm()
    {
        if (!channel_ || queries_.empty()) {
            timer_.stop();
            return;
        }
        timeval wait{};
        // Rounded up to whole milliseconds: 1 s and 500500 us gives 1000 + 501 = 1501. Rounding
        // down could fire before the deadline and find nothing to do.
        if (ares_timeout(channel_, nullptr, &wait))
            timer_.start(static_cast<int>(wait.tv_sec * 1000 + (wait.tv_usec + 999) / 1000));
        else
            timer_.stop();
    }

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static void socketState(void* data, ares_socket_t fd, int readable, int writable)
    {
        static_cast<Engine*>(data)->watch(fd, readable != 0, writable != 0);
    }

    void watch(ares_socket_t fd, bool readable, bool writable)
    {
        // Without this check the lookup below would create notifiers for a socket that is about to
        // be closed.
        if (!readable && !writable && watches_.find(fd) == watches_.end())
            return;
        Watch& w = watches_[fd];
        if (!w.read) {
            w.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            w.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            QObject::connect(w.read, &QSocketNotifier::activated, this, [this, fd] { process(fd, ARES_SOCKET_BAD); });
            QObject::connect(w.write, &QSocketNotifier::activated, this, [this, fd] { process(ARES_SOCKET_BAD, fd); });
        }
        // Switched off at once when c-ares lets go, because deleteLater() leaves the notifiers
        // alive for a while.
        w.read->setEnabled(readable);
        w.write->setEnabled(writable);
        if (!readable && !writable) {
            // c-ares is closing the socket, possibly from inside one of these
            // notifiers' own signal: they go once the event loop is back.
            w.read->deleteLater();
            w.write->deleteLater();
            // Forgotten now, not when the notifiers die, so a new socket with the same number gets
            // its own pair.
            watches_.erase(fd);
        }
    }

    ares_channel channel_ = nullptr;
    std::map<TTaskHandle, std::unique_ptr<Query>> queries_;
    std::map<ares_socket_t, Watch> watches_;
    QTimer timer_;
};

THostResolver::THostResolver() : engine_(std::make_unique<Engine>()) {}

// Defined here, where Engine is complete, because unique_ptr needs the full type to delete it.
THostResolver::~THostResolver() = default;

TTaskHandle THostResolver::fail(TMessageWindow* Window, unsigned Msg, int Error)
{
    const TTaskHandle task = nextTask();
    Window->Post(Msg, task, MakeNoticeParam(0, Error));
    return task;
}

TTaskHandle THostResolver::GetHostByName(TMessageWindow* Window, unsigned Msg, const AnsiString& Name, THostEntry* Entry)
{
    // A name c-ares would cut short (an embedded NUL) or cannot send is refused here.
    if (Name.empty() || Name.size() > 253 || Name.find('\0') != AnsiString::npos)
        return fail(Window, Msg, kLookupBadName);
    // Answered before ready(), so such a name needs no channel and causes no DNS traffic.
    if (endsWithInvalid(Name))
        return fail(Window, Msg, kLookupNotFound);
    if (const int status = engine_->ready(); status != ARES_SUCCESS)
        return fail(Window, Msg, kLookupErrorBase + status);
    Query* query = engine_->add(Window, Msg, Entry);
    // Copied before the call, which may run completed() at once and free the query.
    const TTaskHandle task = query->task;
    // May complete at once (a name found in /etc/hosts); the result is posted all the same.
    ares_gethostbyname(engine_->channel(), Name.c_str(), AF_INET, &Engine::completed, query);
    // The new query may have an earlier deadline than the timer was set for; if it has already
    // completed and none is left, this stops the timer.
    engine_->rearm();
    return task;
}

TTaskHandle THostResolver::GetHostByAddr(TMessageWindow* Window, unsigned Msg, std::uint32_t Address, THostEntry* Entry)
{
    if (const int status = engine_->ready(); status != ARES_SUCCESS)
        return fail(Window, Msg, kLookupErrorBase + status);
    Query* query = engine_->add(Window, Msg, Entry);
    const TTaskHandle task = query->task;
    in_addr address{};
    address.s_addr = Address;
    ares_gethostbyaddr(engine_->channel(), &address, sizeof address, AF_INET, &Engine::completed, query);
    engine_->rearm();
    return task;
}

void THostResolver::Cancel(TTaskHandle Task)
{
    engine_->cancel(Task);
}
