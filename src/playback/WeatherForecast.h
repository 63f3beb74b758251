#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Today's and tomorrow's weather for the configured city, shown in the main
// window's WeatherLabel and read aloud on request. The label is at once the
// display, the store of the forecast and the sign that one is present: an
// empty label makes the next refresh fetch again.

// Fetches the weather page at most once a day and writes the forecast into
// WeatherLabel. A host that does not answer, an empty page or a page that
// does not hold a whole forecast leave the label as it was.
void RefreshWeatherForecast();

// Refreshes, then has the speech engine read the label out between a fixed
// lead-in and closing phrase. Nothing is spoken while the label is empty.
void SpeakWeatherForecast();

// The weather page's address for a city: the page host (installation setting
// "weather_page_host"), the fixed path and query, the city's pinyin character
// by character, then suffix, which picks among cities whose names sound
// alike. LoadSystem and the settings save store it in AppState.weatherUrl.
QString WeatherPageAddress(const QString &city, const QString &suffix);

// The text spoken for a forecast.
QString WeatherAnnouncement(const QString &forecast);

// The runs of GB2312 Chinese-character bytes of a GBK page, in page order. The
// search is byte-wise, so a run may begin at the second byte of a double-byte
// character (the 0xE6 of "℃" after a digit, say).
QList<QByteArray> WeatherWordMatches(const QByteArray &page);

// The temperatures ("-3℃", "12℃") of a GBK page, in page order.
QList<QByteArray> WeatherTemperatureMatches(const QByteArray &page);
