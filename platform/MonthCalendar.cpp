#include "platform/MonthCalendar.h"

#include "platform/LatePolish.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// The look, in pixels at 96 dpi.
const QColor blue(0x05, 0x63, 0xAD);            // title bar
const QColor orange(0xFF, 0x80, 0x21);          // arrows, chosen day, top of the day area
const QColor orangeBottom(0xFA, 0x80, 0x21);    // bottom of the day area
const QColor grey(0xCC, 0xCC, 0xCC);            // weekday names
const QColor hoverColour(0xFF, 0xE0, 0xCA);     // the day under the mouse
const int titleHeight = 70;
const int titlePixels = 21;
const int arrowSize = 35;
const int dayPixels = 16;
const int chosenDayPixels = 21;

QString calendarStyle()
{
    return QStringLiteral("#qt_calendar_navigationbar { background-color: %1; min-height: %2px; max-height: %2px; }"
                          "#qt_calendar_monthbutton, #qt_calendar_yearbutton { color: white;"
                          " background: transparent; border: none; font: bold %3px \"Tahoma\"; }"
                          "#qt_calendar_monthbutton::menu-indicator { image: none; width: 0px; }"
                          "#qt_calendar_prevmonth, #qt_calendar_nextmonth { background: transparent; border: none; }")
        .arg(blue.name())
        .arg(titleHeight)
        .arg(titlePixels);
}

QFont tahoma(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A filled triangle pointing left or right.
QIcon arrow(bool left)
{
    QPixmap picture(arrowSize, arrowSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    const double tip = left ? 6 : arrowSize - 6;
    const double base = left ? arrowSize - 10 : 10;
    painter.drawPolygon(QPolygonF{QPointF(tip, arrowSize / 2.0), QPointF(base, 4), QPointF(base, arrowSize - 4)});
    return QIcon(picture);
}

void setArrow(QCalendarWidget* calendar, const char* buttonName, bool left)
{
    if (auto* button = calendar->findChild<QToolButton*>(QString::fromLatin1(buttonName))) {
        button->setIcon(arrow(left));
        button->setIconSize(QSize(arrowSize, arrowSize));
    }
}

// The day area lets the gradient under it show; the chosen day is orange.
void setDayArea(QCalendarWidget* calendar)
{
    calendar->setAutoFillBackground(false);
    auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!days)
        return;
    days->setFrameShape(QFrame::NoFrame);
    days->setMouseTracking(true);
    QPalette palette = days->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, orange);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    days->setPalette(palette);
}

} // namespace

MonthCalendar::MonthCalendar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds its place in the focus chain until Qt's calendar takes it.
    setFocusPolicy(Qt::StrongFocus);
    polishWhenShown(*this);
}

bool MonthCalendar::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !m_calendar)
        createCalendar();
    return QWidget::event(event);
}

void MonthCalendar::createCalendar()
{
    m_calendar = new QCalendarWidget(this);
    layout()->addWidget(m_calendar);
    takePlaceInFocusChain();
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_calendar);

    // Month and weekday names in the desk's language, Monday first.
    m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFont(tahoma(dayPixels));
    m_calendar->setStyleSheet(calendarStyle());
    setDayArea(m_calendar);
    setArrow(m_calendar, "qt_calendar_prevmonth", true);
    setArrow(m_calendar, "qt_calendar_nextmonth", false);
    if (auto* days = m_calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
        days->viewport()->installEventFilter(this);

    QTextCharFormat weekdayNames;
    weekdayNames.setFont(tahoma(dayPixels, true));
    weekdayNames.setForeground(Qt::black);
    weekdayNames.setBackground(grey);
    m_calendar->setHeaderTextFormat(weekdayNames);
    QTextCharFormat days;
    days.setForeground(Qt::black); // weekends too
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), days);

    m_calendar->setSelectedDate(m_selected);
    m_calendar->setCurrentPage(m_page.year(), m_page.month());
    markDays();
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        m_selected = m_calendar->selectedDate();
        markDays();
        emit changed();
    });
}

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, orange);
    gradient.setColorAt(1, orangeBottom);
    QPainter(this).fillRect(rect(), gradient);
}

// A widget created late joins the end of its window's focus chain. Qt's
// calendar takes the month calendar's place in it instead: the widgets that
// take the focus after the month calendar come after Qt's calendar again.
void MonthCalendar::takePlaceInFocusChain()
{
    QList<QWidget*> following;
    for (QWidget* w = nextInFocusChain(); w != m_calendar && w != window(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            following << w;
    }
    QWidget* previous = m_calendar;
    for (QWidget* w : following) {
        setTabOrder(previous, w);
        previous = w;
    }
}

QDateTime MonthCalendar::selectedDate() const
{
    return m_selected.startOfDay();
}

void MonthCalendar::setSelectedDate(const QDateTime& moment)
{
    const QDate day = moment.date();
    if (m_calendar) {
        m_calendar->setSelectedDate(day);
        m_calendar->setCurrentPage(day.year(), day.month());
        return;
    }
    // What Qt's calendar does: an invalid day changes nothing.
    if (!day.isValid())
        return;
    m_page = day;
    if (day != m_selected) {
        m_selected = day;
        emit changed();
    }
}

// The day under the mouse takes its colour; Qt's calendar has no look of
// its own for it.
bool MonthCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        const QDate day = event->type() == QEvent::MouseMove
            ? dayAt(static_cast<QMouseEvent*>(event)->position().toPoint())
            : QDate();
        if (day != m_underMouse) {
            m_underMouse = day;
            markDays();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The day of the cell at `place` in the day area; none on the weekday names.
// A cell shows only its day number: the first rows may hold the end of the
// month before, the last rows the start of the month after.
QDate MonthCalendar::dayAt(const QPoint& place) const
{
    const auto* days = m_calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    const QModelIndex cell = days ? days->indexAt(place) : QModelIndex();
    bool isNumber = false;
    const int day = cell.data().toString().toInt(&isNumber);
    if (!cell.isValid() || cell.row() == 0 || !isNumber)
        return {};
    QDate month(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    if (cell.row() <= 2 && day > 20)
        month = month.addMonths(-1);
    else if (cell.row() >= 4 && day < 15)
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

// The chosen day is set larger than the others; the day under the mouse is
// set on its colour.
void MonthCalendar::markDays()
{
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat()); // a null date clears every day's format
    if (m_underMouse.isValid()) {
        QTextCharFormat underMouse;
        underMouse.setBackground(hoverColour);
        m_calendar->setDateTextFormat(m_underMouse, underMouse);
    }
    QTextCharFormat chosen = m_calendar->dateTextFormat(m_calendar->selectedDate());
    chosen.setFont(tahoma(chosenDayPixels));
    m_calendar->setDateTextFormat(m_calendar->selectedDate(), chosen);
}

} // namespace platform
