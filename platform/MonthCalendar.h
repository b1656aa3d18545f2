#pragma once

#include <QDateTime>
#include <QWidget>

class QCalendarWidget;

namespace platform {

// A month calendar that holds one chosen day, in the desk's look: a blue title
// bar with the month in white bold between orange arrows, an orange day area
// with black day numbers, the weekday names bold on grey, and the chosen day
// larger on orange, the day under the mouse on light orange. Today has no
// mark of its own, weekends look like the other days, and there are no week
// numbers.
//
// Qt's calendar is costly to create; it is created when the month calendar
// is first shown or polished on purpose (its window's polish polishes it).
// Until then the month calendar keeps the chosen day and the month to show
// itself.
class MonthCalendar : public QWidget {
    Q_OBJECT

public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    // The chosen day, at the start of that day.
    QDateTime selectedDate() const;
    // Chooses the day of `moment`, dropping its time of day, and turns to its
    // month.
    void setSelectedDate(const QDateTime& moment);

signals:
    // The chosen day has changed, by the user or by setSelectedDate.
    void changed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void createCalendar();
    void takePlaceInFocusChain();
    void markDays();
    QDate dayAt(const QPoint& place) const;

    QCalendarWidget* m_calendar = nullptr;
    QDate m_underMouse;                        // none when the mouse is off the days
    QDate m_selected = QDate::currentDate();   // as Qt's calendar starts
    QDate m_page = m_selected;                 // the month to show
};

} // namespace platform
