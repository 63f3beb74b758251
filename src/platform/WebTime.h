#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Time limits of one web request, each for its own stage, in milliseconds.
struct RequestTimeouts {
    int resolve = 0;
    int connect = 0;
    int send = 0;
    int receive = 0;
};

// What a request for one response header gave.
struct ResponseHeader {
    // The header's text; empty when the answer has no such header or none
    // came.
    QString value;
    // MillisecondsSinceStart() at the moment the answer's head had come in
    // whole, or -1 when it did not.
    qint64 headArrivedAt = -1;
};

// Makes one synchronous GET of url ("http://host[:port]/path", or https) and
// yields the text of the response header `name` (the first one, its name
// matched without regard to case), whatever the answer's status. Empty when
// the answer has no such header, the address is no web address, or any
// stage fails or runs over its limit; the request is abandoned there.
//
// The caller's handler is held meanwhile; timers and sockets are served, the
// operator's clicks and keys wait until the request has ended. A handler
// that runs meanwhile and waits in its turn (a bell) holds the request's
// return until its wait is over, but not the moment taken as the head's
// arrival. No more is read from the server than a head can take (64 KiB),
// however long the request is held and whatever the server sends after it.
ResponseHeader ReadResponseHeader(const QString &url, const QByteArray &name, const RequestTimeouts &limits);

} // namespace platform
