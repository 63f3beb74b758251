#pragma once

#include "platform/SystemClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTcpServer>

#include <functional>

// A web server on 127.0.0.1 that answers every request with a set "Date"
// header, for the clock correction. It lives in the test's own thread and is
// served while the request waits in its nested event loop.
class WebTimeServer : public QObject
{
public:
    enum class Answer {
        Head,   // "HTTP/1.1 200 OK" with the Date header (none when date is empty)
        Silent, // reads the request and never answers
        Close,  // closes the connection without a word
    };

    WebTimeServer();

    // "http://127.0.0.1:<port>"
    QString address() const;
    quint16 port() const { return m_server.serverPort(); }

    Answer answer = Answer::Head;
    QByteArray date;
    // Runs when a whole request has arrived, before the answer: the place to
    // let the request "take" time.
    std::function<void()> onRequest;
    // Each request's text as it arrived.
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
};

// The machine's clock for the clock correction, installed for its lifetime:
// the milliseconds since start are the test's to move, and each setting of
// the clock is recorded instead of made.
class RecordingSystemClock : public platform::SystemClockHost
{
public:
    RecordingSystemClock() { platform::SystemClockHost::setInstance(this); }
    ~RecordingSystemClock() override { platform::SystemClockHost::setInstance(nullptr); }

    qint64 millisecondsSinceStart() override { return uptime; }
    bool setLocalDateTime(const QDate &date, const QTime &time) override
    {
        set.append(QDateTime(date, time));
        return true;
    }

    qint64 uptime = 3600000;
    QList<QDateTime> set;
};
