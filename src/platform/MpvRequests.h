#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <deque>
#include <functional>

struct mpv_handle;
struct mpv_event;

namespace platform {

// The requests made to one libmpv handle from the interface thread, none of
// which waits for mpv's core (busy for hundreds of milliseconds while it opens
// a file and its audio output). libmpv may run asynchronous requests that are
// in flight together in any order, so each is sent only once the one before
// has been answered: they run in the order they were made. Replies come as
// events, which the handle's owner reads and hands to takeReply().
class MpvRequests
{
public:
    // The reply event (COMMAND_REPLY, SET_PROPERTY_REPLY or
    // GET_PROPERTY_REPLY); error < 0 when the request failed or could not
    // be sent.
    using Reply = std::function<void(const mpv_event &reply)>;

    void setHandle(mpv_handle *mpv);

    void command(QList<QByteArray> args, Reply onReply = {});
    void setString(const char *name, const QByteArray &value, Reply onReply = {});
    void getDouble(const char *name, Reply onReply);

    // Takes up event when it answers the request in flight and sends the
    // next; false for any other event.
    bool takeReply(const mpv_event &event);

private:
    enum class Kind { Command, SetString, GetDouble };
    struct Request {
        Kind kind;
        QList<QByteArray> args; // the command, or the property's name and value
        Reply onReply;
    };

    void enqueue(Request request);
    void sendNext();
    // Sends request; the error code of sending it.
    int send(const Request &request);

    mpv_handle *m_mpv = nullptr;
    std::deque<Request> m_waiting;
    bool m_inFlight = false;
    uint64_t m_serial = 0; // the reply tag of the request in flight
};

// Where a reply's tag range starts: the tags below it are left to the
// owner's property observations.
inline constexpr uint64_t kMpvRequestTagBase = uint64_t(1) << 32;

} // namespace platform
