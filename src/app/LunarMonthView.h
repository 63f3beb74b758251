#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QWidget>

class QLabel;
class QToolButton;

// The days of one month, each with its lunar date under it.
class LunarDayGrid : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit LunarDayGrid(QWidget *parent = nullptr);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
};

// A month calendar that shows the Chinese lunar date under each day: the
// month name ("正月", "闰六月") on the first day of a lunar month, the day
// ("初二" .. "三十") on the others. A bar above the days steps through the
// months and shows the selected day's full lunar date.
class LunarMonthView : public QWidget
{
    Q_OBJECT
public:
    explicit LunarMonthView(QWidget *parent = nullptr);

    // Selecting a day also shows its month.
    void setSelectedDate(const QDate &date);
    QDate selectedDate() const;
    int yearShown() const;
    int monthShown() const;

    // What the bar shows: "2026年2月", and "丙午年 正月初一" for the selected day.
    QString titleText() const;
    QString lunarText() const;

    // The lunar text under a day; empty where the lunar date is not known.
    static QString CellText(const QDate &date);

private:
    void showPage(int year, int month);
    void showSelection();

    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_today;
    QLabel *m_title;
    QLabel *m_lunar;
    LunarDayGrid *m_days;
};
