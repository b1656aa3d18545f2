// The month calendar: the chosen day without its time of day, the month it
// shows, the change signal, and its colours on screen.
#include "platform/MonthCalendar.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTextCharFormat>
#include <QtTest>

using platform::MonthCalendar;

namespace {

// Qt's calendar inside, created when the month calendar is polished.
QCalendarWidget* inner(MonthCalendar& calendar)
{
    calendar.ensurePolished();
    return calendar.findChild<QCalendarWidget*>();
}

QAbstractItemView* dayArea(MonthCalendar& calendar)
{
    calendar.ensurePolished();
    return calendar.findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
}

bool sameColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8
           && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

class TestMonthCalendar : public QObject {
    Q_OBJECT

private slots:
    // Setting a moment keeps its day and turns to its month.
    void setKeepsTheDayAndShowsItsMonth()
    {
        MonthCalendar calendar;
        inner(calendar)->setCurrentPage(2020, 1);
        QSignalSpy changed(&calendar, &MonthCalendar::changed);

        calendar.setSelectedDate(QDateTime(QDate(2018, 9, 17), QTime(23, 59, 59)));

        QCOMPARE(calendar.selectedDate(), QDateTime(QDate(2018, 9, 17), QTime(0, 0)));
        QCOMPARE(inner(calendar)->yearShown(), 2018);
        QCOMPARE(inner(calendar)->monthShown(), 9);
        QCOMPARE(changed.count(), 1);
    }

    // A day chosen before Qt's calendar exists is the one it shows, in its
    // month and set large, once it is created; an invalid moment changes
    // nothing, as in Qt's calendar.
    void dayChosenBeforeTheCalendarExists()
    {
        MonthCalendar calendar;
        QSignalSpy changed(&calendar, &MonthCalendar::changed);
        calendar.setSelectedDate(QDateTime(QDate(2018, 9, 17), QTime(23, 59, 59)));
        calendar.setSelectedDate(QDateTime());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!calendar.findChild<QCalendarWidget*>());

        QCOMPARE(inner(calendar)->selectedDate(), QDate(2018, 9, 17));
        QCOMPARE(inner(calendar)->yearShown(), 2018);
        QCOMPARE(inner(calendar)->monthShown(), 9);
        const QMap<QDate, QTextCharFormat> marked = inner(calendar)->dateTextFormat();
        QCOMPARE(marked.keys(), QList<QDate>{QDate(2018, 9, 17)});
        QCOMPARE(marked.first().font().pixelSize(), 21);
        QCOMPARE(calendar.selectedDate(), QDateTime(QDate(2018, 9, 17), QTime(0, 0)));
        QCOMPARE(changed.count(), 1);
    }

    // The user moves the chosen day with the keys: each move is reported,
    // and only the chosen day is set large.
    void userChoosesAnotherDay()
    {
        MonthCalendar calendar;
        calendar.setSelectedDate(QDateTime(QDate(2018, 9, 17), QTime(12, 0)));
        QSignalSpy changed(&calendar, &MonthCalendar::changed);

        QTest::keyClick(dayArea(calendar), Qt::Key_Right);
        QCOMPARE(calendar.selectedDate().date(), QDate(2018, 9, 18));
        QTest::keyClick(dayArea(calendar), Qt::Key_Down);
        QCOMPARE(calendar.selectedDate().date(), QDate(2018, 9, 25));
        QCOMPARE(changed.count(), 2);

        const QMap<QDate, QTextCharFormat> marked = inner(calendar)->dateTextFormat();
        QCOMPARE(marked.keys(), QList<QDate>{QDate(2018, 9, 25)});
        QCOMPARE(marked.first().font().pixelSize(), 21);
    }

    // On screen: the blue title bar 70 high, the grey weekday names and the
    // orange day area, also where no day number stands.
    void colours()
    {
        MonthCalendar calendar;
        calendar.resize(412, 437);
        calendar.setSelectedDate(QDateTime(QDate(2018, 9, 17), QTime(12, 0)));
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        const QImage shot = calendar.grab().toImage();

        QVERIFY(sameColour(shot.pixelColor(200, 3), QColor(0x05, 0x63, 0xAD)));
        QVERIFY(sameColour(shot.pixelColor(200, 66), QColor(0x05, 0x63, 0xAD)));
        const QRect days(dayArea(calendar)->mapTo(&calendar, QPoint(0, 0)), dayArea(calendar)->size());
        QCOMPARE(days.top(), 70);
        QVERIFY(sameColour(shot.pixelColor(days.left() + 2, days.top() + 2), QColor(0xCC, 0xCC, 0xCC)));
        QVERIFY(sameColour(shot.pixelColor(days.left() + 2, days.center().y()), QColor(0xFC, 0x80, 0x21)));
        QVERIFY(sameColour(shot.pixelColor(days.left() + 2, days.bottom() - 2), QColor(0xFA, 0x80, 0x21)));
    }

    // The day under the mouse is set on its light orange; the weekday names
    // keep their grey, and the month title has no menu arrow.
    void dayUnderTheMouseAndTitle()
    {
        MonthCalendar calendar;
        calendar.resize(412, 437);
        calendar.setSelectedDate(QDateTime(QDate(2018, 9, 17), QTime(12, 0)));
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QAbstractItemView* days = dayArea(calendar);
        const QRect tag = days->visualRect(days->model()->index(3, 2));   // Wednesday 12 September
        const QRect name = days->visualRect(days->model()->index(0, 2));

        QTest::mouseMove(days->viewport(), tag.center());
        QTRY_VERIFY(sameColour(gridPixel(calendar, days, tag.topLeft() + QPoint(3, 3)), QColor(0xFF, 0xE0, 0xCA)));
        QTest::mouseMove(days->viewport(), name.center());
        QTRY_VERIFY(sameColour(gridPixel(calendar, days, tag.topLeft() + QPoint(3, 3)), QColor(0xFC, 0x80, 0x21)));
        QVERIFY(sameColour(gridPixel(calendar, days, name.topLeft() + QPoint(3, 3)), QColor(0xCC, 0xCC, 0xCC)));

        // Qt sets the menu arrow of the month button below its text, at the right.
        auto* month = inner(calendar)->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        const QImage shot = calendar.grab().toImage();
        const QRect corner(month->mapTo(&calendar, QPoint(month->width() / 2, month->height() * 3 / 4)),
                           QSize(month->width() / 2, month->height() / 4));
        for (int x = corner.left(); x <= corner.right(); ++x) {
            for (int y = corner.top(); y <= corner.bottom(); ++y)
                QVERIFY2(sameColour(shot.pixelColor(x, y), QColor(0x05, 0x63, 0xAD)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }

private:
    static QColor gridPixel(MonthCalendar& calendar, QAbstractItemView* days, const QPoint& inViewport)
    {
        return calendar.grab().toImage().pixelColor(days->viewport()->mapTo(&calendar, inViewport));
    }
};

QTEST_MAIN(TestMonthCalendar)
#include "tst_monthcalendar.moc"
