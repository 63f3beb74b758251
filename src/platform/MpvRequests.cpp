/*
 * Keeps at most one asynchronous libmpv request in flight: requests are queued, sendNext sends the
 * front one only while none is in flight, and takeReply matches the reply by its serial tag, pops
 * the request, runs its callback and sends the next. A request mpv refuses at once, or any made
 * while no handle is set, is answered on the spot with a made-up reply of the matching kind
 * carrying the error code, so callbacks run in the order the requests were made.
 */
#include "platform/MpvRequests.h"

#include <mpv/client.h>

#include <vector>

namespace platform {

void MpvRequests::setHandle(mpv_handle *mpv)
{
    m_mpv = mpv;
    // Queued requests are dropped without their replies being called.
    m_waiting.clear();
    m_inFlight = false;
}

void MpvRequests::command(QList<QByteArray> args, Reply onReply)
{
    enqueue({Kind::Command, std::move(args), std::move(onReply)});
}

void MpvRequests::setString(const char *name, const QByteArray &value, Reply onReply)
{
    enqueue({Kind::SetString, {QByteArray(name), value}, std::move(onReply)});
}

void MpvRequests::getDouble(const char *name, Reply onReply)
{
    enqueue({Kind::GetDouble, {QByteArray(name)}, std::move(onReply)});
}

bool MpvRequests::takeReply(const mpv_event &event)
{
    // Only a reply kind whose tag equals the serial in flight is taken; property changes with the
    // small observation tags, and every other event, go back to the owner.
    if (!m_inFlight || event.reply_userdata != m_serial
        || (event.event_id != MPV_EVENT_COMMAND_REPLY && event.event_id != MPV_EVENT_SET_PROPERTY_REPLY
            && event.event_id != MPV_EVENT_GET_PROPERTY_REPLY))
        return false;
    m_inFlight = false;
    // Popped before the callback runs, so requests it makes queue behind the rest and sendNext
    // below sends the first of them.
    Request answered = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (answered.onReply)
        answered.onReply(event); // may make further requests
    sendNext();
    return true;
}

void MpvRequests::enqueue(Request request)
{
    m_waiting.push_back(std::move(request));
    sendNext();
}

void MpvRequests::sendNext()
{
    // Each refused request is answered and the next one tried, until one is in flight or the queue
    // is empty.
    while (!m_inFlight && !m_waiting.empty()) {
        const int error = m_mpv ? send(m_waiting.front()) : MPV_ERROR_UNINITIALIZED;
        if (error >= 0) {
            m_inFlight = true;
            return;
        }
        // Refused at once: answered here as a failed reply.
        Request refused = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (refused.onReply) {
            mpv_event reply{};
            reply.event_id = refused.kind == Kind::Command ? MPV_EVENT_COMMAND_REPLY
                : refused.kind == Kind::SetString          ? MPV_EVENT_SET_PROPERTY_REPLY
                                                           : MPV_EVENT_GET_PROPERTY_REPLY;
            reply.error = error;
            refused.onReply(reply);
        }
    }
}

int MpvRequests::send(const Request &request)
{
    // Serials start at kMpvRequestTagBase (2^32) and count up from there (2^32, 2^32 + 1, ...), so
    // they never meet an observation tag below it.
    m_serial = m_serial < kMpvRequestTagBase ? kMpvRequestTagBase : m_serial + 1;
    switch (request.kind) {
    case Kind::Command: {
        std::vector<const char *> args;
        for (const QByteArray &arg : request.args)
            args.push_back(arg.constData());
        // mpv reads the argument array up to this null pointer.
        args.push_back(nullptr);
        return mpv_command_async(m_mpv, m_serial, args.data());
    }
    case Kind::SetString: {
        // mpv copies the value before the call returns.
        const char *value = request.args.at(1).constData();
        return mpv_set_property_async(m_mpv, m_serial, request.args.at(0).constData(),
                                      MPV_FORMAT_STRING, &value);
    }
    case Kind::GetDouble:
        return mpv_get_property_async(m_mpv, m_serial, request.args.at(0).constData(), MPV_FORMAT_DOUBLE);
    }
    return MPV_ERROR_GENERIC;
}

} // namespace platform
