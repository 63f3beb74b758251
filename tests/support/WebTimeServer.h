#pragma once

#include "platform/SystemClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A web server on 127.0.0.1 that answers every request with a set "Date"
// header, for the clock correction. It lives in the test's own thread and is
// served while the request waits in its nested event loop. Its lines end in
// CR LF, as a real server's do.
class WebTimeServer : public QObject
{
public:
    enum class Answer {
        Head,   // "HTTP/1.1 200 OK" with the Date header (none when date is empty)
        Held,   // as heldAs, but only once answerHeld() is called
        Silent, // reads the request and never answers
        Close,  // closes the connection without a word
        Stream, // as Head, then a body without end, sent as fast as it is taken
    };
    // Where the Date header stands among the answer's headers.
    enum class DatePlace { First, Between, Last };

    WebTimeServer();

    // "http://127.0.0.1:<port>"
    QString address() const;
    quint16 port() const { return m_server.serverPort(); }

    // Sends the answers that Answer::Held keeps back.
    void answerHeld();

    Answer answer = Answer::Head;
    Answer heldAs = Answer::Head;
    QByteArray date;
    DatePlace datePlace = DatePlace::Between;
    // Runs when a whole request has arrived, before the answer: the place to
    // let the request "take" time.
    std::function<void()> onRequest;
    // Each request's text as it arrived.
    QList<QByteArray> requests;
    // The bytes of Answer::Stream that the machine has taken from the server
    // (its own buffer's not counted), and the most it sends.
    qint64 streamed = 0;
    qint64 streamLimit = qint64(256) << 20;

private:
    void sendAnswer(QTcpSocket *socket, Answer kind);
    void streamBody(QTcpSocket *socket);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
};

// The machine's clock for the clock correction, installed for its lifetime:
// the milliseconds since start are the test's to move, and each setting of
// the clock is recorded instead of made.
class RecordingSystemClock : public platform::SystemClockHost
{
public:
    RecordingSystemClock() { platform::SystemClockHost::setInstance(this); }
    ~RecordingSystemClock() override { platform::SystemClockHost::setInstance(nullptr); }

    qint64 millisecondsSinceStart() override
    {
        ++uptimeReads;
        return uptime;
    }
    void setLocalDateTime(const QDate &date, const QTime &time) override
    {
        set.append(QDateTime(date, time));
        if (onSet)
            onSet(set.last());
    }

    qint64 uptime = 3600000;
    // How often the running time was read: the time request reads it at its
    // start, as the answer's head comes in, and at its end.
    int uptimeReads = 0;
    QList<QDateTime> set;
    // Runs at each setting: the place to move a test clock with it.
    std::function<void(const QDateTime &)> onSet;
};
