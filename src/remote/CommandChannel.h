#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The command listener: a message that reads as a number 1..17 drives one of
// the operator's functions (amplifier, playback, timetable, shutting the PC
// down, status and name lists); then "警报" plays the alarm and a message
// that equals a bell name rings that bell.

// A message read as text: its bytes up to the first zero byte, as GBK.
// Nothing is trimmed.
QString RemoteMessageText(const QByteArray &message);
// The message's text read as a whole number; a text that is no number is 0.
int RemoteCode(const QString &text);

// "timetableRunning:ampHeldOn", 1:0 while the timetable runs and the
// amplifier is not held on.
QString StatusReplyText();
// Every bell name but the last three (the stems of the bell files, then
// "天气预报"), each followed by "*", then "警报*".
QString BellNameListText(const QStringList &bellNames);
// The two sends of the bell-name reply: the first 698 characters of the
// text and the (up to) 699 that follow, so that a client that joins them
// gets the text without a repeated character.
QStringList BellNameListReplyParts(const QString &text);

// The data event of CommandServer.
void OnCommandServerData();
