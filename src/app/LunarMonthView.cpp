/*
 * Shows a month of days with the Chinese lunar date under each. LunarDayGrid is a QCalendarWidget
 * with its navigation bar hidden that paints every cell itself. LunarMonthView wraps it with its
 * own bar of buttons and two labels, driving the grid through its slots. The grid's
 * currentPageChanged and selectionChanged signals keep the title and lunar labels current. "Today"
 * comes from platform::Clock rather than the system date.
 */
#include "app/LunarMonthView.h"

#include "platform/Clock.h"
#include "platform/LunarCalendar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kWeekendRed(0xc0, 0x39, 0x2b);
const QColor kNewMonthRed(0xd3, 0x54, 0x00);

bool IsWeekend(const QDate &date)
{
    return date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday;
}

} // namespace

LunarDayGrid::LunarDayGrid(QWidget *parent)
    : QCalendarWidget(parent)
{
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // LunarMonthView supplies the month bar, so the grid's own is hidden.
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setGridVisible(false);
    // The header keeps the weekend's red, as on a wall calendar.
    QTextCharFormat weekend;
    weekend.setForeground(kWeekendRed);
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
}

void LunarDayGrid::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    // The painter is shared by every cell, so pen, font and hints are restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    // Days from the neighbouring months fill the grid's edges; they are drawn faded further down.
    const bool inMonth = date.month() == monthShown();
    const bool selected = date == selectedDate();
    const bool today = date == platform::Clock::now().date();

    if (selected)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), colours.color(QPalette::Highlight));
    if (today) {
        painter->setPen(QPen(kNewMonthRed, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }

    // The lunar text is grey unless it starts a lunar month; selection then overrides both colours
    // with the highlighted text colour.
    QColor dayColour = IsWeekend(date) ? kWeekendRed : colours.color(QPalette::Text);
    QColor lunarColour = colours.color(QPalette::PlaceholderText);
    const std::optional<platform::LunarDate> lunar = platform::LunarDateOf(date);
    if (lunar && lunar->day == 1)
        lunarColour = kNewMonthRed;
    if (selected)
        dayColour = lunarColour = colours.color(QPalette::HighlightedText);
    if (!inMonth) {
        // Fading comes last so that even a selected outside day is faded.
        dayColour.setAlpha(90);
        lunarColour.setAlpha(90);
    }

    // The top 55% holds the day number, aligned to its bottom, and the rest holds the lunar text,
    // aligned to its top. A 50-pixel cell gives a 27-pixel top, a 20-pixel day font and a 17-pixel
    // lunar font. A 20-pixel cell falls to the floors of 10 and 9.
    const int half = rect.height() * 55 / 100;
    QFont dayFont = font();
    dayFont.setPixelSize(qMax(10, rect.height() * 40 / 100));
    dayFont.setBold(true);
    painter->setFont(dayFont);
    painter->setPen(dayColour);
    painter->drawText(QRect(rect.left(), rect.top(), rect.width(), half),
                      Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));

    QFont lunarFont = font();
    lunarFont.setPixelSize(qMax(9, rect.height() * 34 / 100));
    painter->setFont(lunarFont);
    painter->setPen(lunarColour);
    // The same text as CellText gives, so the cell and any caller of CellText agree.
    painter->drawText(QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half),
                      Qt::AlignHCenter | Qt::AlignTop, LunarMonthView::CellText(date));
    painter->restore();
}

LunarMonthView::LunarMonthView(QWidget *parent)
    : QWidget(parent)
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_today(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_lunar(new QLabel(this))
    , m_days(new LunarDayGrid(this))
{
    // The buttons are given fixed object names, which findChild and style sheets can match.
    m_previous->setObjectName(QStringLiteral("PreviousMonthButton"));
    m_next->setObjectName(QStringLiteral("NextMonthButton"));
    m_today->setObjectName(QStringLiteral("TodayButton"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setToolTip(QStringLiteral("上个月"));
    m_next->setArrowType(Qt::RightArrow);
    m_next->setToolTip(QStringLiteral("下个月"));
    m_today->setText(QStringLiteral("今天"));
    for (QToolButton *button : {m_previous, m_next, m_today})
        button->setAutoRaise(true);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_lunar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 6, 2);
    bar->addWidget(m_previous);
    bar->addWidget(m_title);
    bar->addWidget(m_next);
    bar->addWidget(m_today);
    bar->addStretch(1);
    bar->addWidget(m_lunar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_days, 1);

    // The arrows drive the grid's own page slots; the title follows through currentPageChanged.
    connect(m_previous, &QToolButton::clicked, m_days, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, m_days, &QCalendarWidget::showNextMonth);
    connect(m_today, &QToolButton::clicked, this,
            [this] { setSelectedDate(platform::Clock::now().date()); });
    connect(m_days, &QCalendarWidget::currentPageChanged, this, &LunarMonthView::showPage);
    connect(m_days, &QCalendarWidget::selectionChanged, this, &LunarMonthView::showSelection);

    // The starting page may already be today's month, and then no page signal arrives, so both
    // labels are also filled directly.
    setSelectedDate(platform::Clock::now().date());
    showPage(m_days->yearShown(), m_days->monthShown());
    showSelection();
}

void LunarMonthView::setSelectedDate(const QDate &date)
{
    m_days->setSelectedDate(date);
    // The page is set explicitly so that the selected date's month is the one shown.
    m_days->setCurrentPage(date.year(), date.month());
}

QDate LunarMonthView::selectedDate() const
{
    return m_days->selectedDate();
}

int LunarMonthView::yearShown() const
{
    return m_days->yearShown();
}

int LunarMonthView::monthShown() const
{
    return m_days->monthShown();
}

QString LunarMonthView::titleText() const
{
    return m_title->text();
}

QString LunarMonthView::lunarText() const
{
    return m_lunar->text();
}

QString LunarMonthView::CellText(const QDate &date)
{
    const std::optional<platform::LunarDate> lunar = platform::LunarDateOf(date);
    if (!lunar)
        return {};
    // The first day of a lunar month shows the month's name, leap flag included, in place of a day
    // name.
    return lunar->day == 1 ? platform::LunarMonthName(lunar->month, lunar->leapMonth)
                           : platform::LunarDayName(lunar->day);
}

void LunarMonthView::showPage(int year, int month)
{
    // A year of 2026 and month of 2 give "2026年2月".
    m_title->setText(QStringLiteral("%1年%2月").arg(year).arg(month));
}

void LunarMonthView::showSelection()
{
    const std::optional<platform::LunarDate> lunar = platform::LunarDateOf(selectedDate());
    // With no known lunar date the label is emptied rather than left showing the last day's text.
    m_lunar->setText(lunar ? platform::LunarYearName(lunar->cycleYear) + u' '
                                 + platform::LunarMonthDayText(*lunar)
                           : QString());
}
