// The daily-report window as a window: its design, the caption of the print
// button, the day kept for the whole run, cancelling, and the two ways the
// main window shows it.
#include "tests/desk/DeskWindows.h"

#include "dailyreport/unitTagesberichtDrucken.h"
#include "platform/BitmapButton.h"
#include "platform/MonthCalendar.h"
#include "platform/Panel.h"

#include "TestFiles.h"

#include <QAbstractItemView>
#include <QCalendarWidget>

namespace {

const QString login = QStringLiteral("initialize(\"0\")");

TformTagesberichtDrucken* window()
{
    return formTagesberichtDrucken;
}

QString caption()
{
    return window()->btnTagesberichtDrucken->text();
}

// The user moves the chosen day on the calendar with a key.
void pressKey(Qt::Key key)
{
    QTest::keyClick(window()->ADVSCALDatum->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")),
                    key);
}

} // namespace

class TestTagesberichtFenster : public QObject {
    Q_OBJECT

private slots:
    void init() { m_desk = std::make_unique<DeskWindows>(); }
    void cleanup() { m_desk.reset(); }

    void design()
    {
        window()->show();

        QCOMPARE(window()->windowTitle(), QStringLiteral("Diridavuzeru Tagesbericht"));
        QCOMPARE(window()->size(), QSize(418, 553));
        QVERIFY(window()->autoFillBackground());
        QCOMPARE(window()->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(window()->font().family(), QStringLiteral("Arial"));
        QCOMPARE(window()->font().pixelSize(), 13);

        QCOMPARE(window()->ADVSCALDatum->geometry(), QRect(3, 3, 412, 437));
        QCOMPARE(window()->Panel1->geometry(), QRect(0, 443, 418, 110));
        QCOMPARE(window()->Panel1->bevelWidth(), 1);
        QVERIFY(window()->Panel1->caption().isEmpty());

        platform::BitmapButton* abbrechen = window()->btnAbbrechen;
        platform::BitmapButton* drucken = window()->btnTagesberichtDrucken;
        QCOMPARE(abbrechen->parentWidget(), window()->Panel1);
        QCOMPARE(drucken->parentWidget(), window()->Panel1);
        QCOMPARE(abbrechen->geometry(), QRect(4, 4, 194, 102));
        QCOMPARE(drucken->geometry(), QRect(204, 4, 210, 102));
        QCOMPARE(abbrechen->glyphPlacement(), platform::BitmapButton::GlyphOnly);
        QVERIFY(abbrechen->text().isEmpty());
        QCOMPARE(drucken->glyphPlacement(), platform::BitmapButton::GlyphAboveCaption);
        QVERIFY(drucken->wordWrap());
        for (platform::BitmapButton* button : {abbrechen, drucken}) {
            QCOMPARE(button->glyph().size(), QSize(48, 48));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!button->autoDefault()); // Enter on the calendar neither prints nor cancels
        }

        // Centred on the screen, and docked: a larger window gives the room
        // to the calendar and the print button.
        const QRect frame = window()->frameGeometry();
        QVERIFY(std::abs(frame.center().x() - 960) <= 1 && std::abs(frame.center().y() - 520) <= 1);
        window()->resize(600, 700);
        QCOMPARE(window()->ADVSCALDatum->geometry(), QRect(3, 3, 594, 584));
        QCOMPARE(window()->Panel1->geometry(), QRect(0, 590, 600, 110));
        QCOMPARE(abbrechen->geometry(), QRect(4, 4, 194, 102));
        QCOMPARE(drucken->geometry(), QRect(204, 4, 392, 102));
    }

    // The calendar has the focus when the window opens, and Tab goes on to
    // the two buttons and back to the calendar.
    void focusOrder()
    {
        window()->show();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QWidget* days = window()->ADVSCALDatum->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        QCOMPARE(QApplication::focusWidget(), days);
        const QList<QWidget*> order{window()->btnAbbrechen, window()->btnTagesberichtDrucken, days};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // Right after start the calendar holds today, in its month, and the
    // print button names it.
    void todayAtStart()
    {
        const QDate today = QDate::currentDate();
        QCOMPARE(window()->ADVSCALDatum->selectedDate(), today.startOfDay());
        window()->ADVSCALDatum->ensurePolished(); // Qt's calendar inside is created by then
        const auto* calendar = window()->ADVSCALDatum->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->yearShown(), today.year());
        QCOMPARE(calendar->monthShown(), today.month());
        QCOMPARE(caption(), QStringLiteral("Tagesbericht vom ") + today.toString(QStringLiteral("dd.MM.yyyy"))
                                + QStringLiteral(" ausdrucken"));
    }

    // The caption follows each day the user picks, in the locale's short
    // date.
    void captionFollowsTheChosenDay_data()
    {
        QTest::addColumn<bool>("us");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QString>("expected");

        QTest::newRow("next day") << false << Qt::Key_Right << QDate(2018, 9, 18)
                                  << "Tagesbericht vom 18.09.2018 ausdrucken";
        QTest::newRow("a week back") << false << Qt::Key_Up << QDate(2018, 9, 10)
                                     << "Tagesbericht vom 10.09.2018 ausdrucken";
        QTest::newRow("US locale") << true << Qt::Key_Right << QDate(2018, 9, 18)
                                   << "Tagesbericht vom 9/18/2018 ausdrucken";
    }

    void captionFollowsTheChosenDay()
    {
        QFETCH(bool, us);
        QFETCH(Qt::Key, key);
        QFETCH(QDate, chosen);
        QFETCH(QString, expected);

        window()->ADVSCALDatum->setSelectedDate(QDateTime(QDate(2018, 9, 17), QTime(14, 5, 9)));
        QCOMPARE(caption(), QStringLiteral("Tagesbericht vom 17.09.2018 ausdrucken"));
        if (us)
            platform::SystemLocale::setCurrent(platform::SystemLocale::us());
        window()->show();
        pressKey(key);

        QCOMPARE(window()->ADVSCALDatum->selectedDate(), chosen.startOfDay());
        QCOMPARE(caption(), expected);
    }

    // "Abbrechen" closes the window: no report, no message, no library call,
    // although the day has payments.
    void cancelClosesWithoutPrinting()
    {
        writeBytes(transaktionsDateiName(QDate::currentDate()), "47;815;12,5;17-09-2018;14:05:09;EUR;\r\n");
        window()->show();
        window()->btnAbbrechen->click();

        QVERIFY(!window()->isVisible());
        QCOMPARE(m_desk->reports, 0);
        QVERIFY(m_desk->modalWindows.isEmpty());
        QCOMPARE(m_desk->calls(), QStringList());
    }

    // The window has no cancel key: Escape closes it from nowhere in it.
    void escapeClosesNothing()
    {
        window()->show();
        pressKey(Qt::Key_Escape);
        for (QWidget* focus : {static_cast<QWidget*>(window()), static_cast<QWidget*>(window()->btnAbbrechen),
                               static_cast<QWidget*>(window()->btnTagesberichtDrucken)})
            QTest::keyClick(focus, Qt::Key_Escape);

        QVERIFY(window()->isVisible());
        QCOMPARE(m_desk->reports, 0);
        QVERIFY(m_desk->modalWindows.isEmpty());
    }

    // "Tagesbericht drucken" on the main window: the login gate, then the
    // window shown as tolvaShowModal shows it.
    void mainWindowButton_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("shown");

        QTest::newRow("gate refuses") << "99200000" << false << false;
        QTest::newRow("desktop") << "99200001" << false << true;
        QTest::newRow("tablet") << "99200001" << true << true;
    }

    void mainWindowButton()
    {
        QFETCH(QString, result);
        QFETCH(bool, tablet);
        QFETCH(bool, shown);

        m_desk->writeLibrary(QStringLiteral("initialize.0 = %1\n").arg(result));
        einstellungen_aufloesungModus = tablet ? 1 : 0;
        Qt::WindowFlags flags;
        m_desk->onModal = [&flags](QDialog& window) {
            flags = window.windowFlags();
            return int(QDialog::Rejected);
        };
        formHaupt->show();
        formHaupt->btnTagesberichtDrucken->click();

        QCOMPARE(m_desk->calls(), QStringList{login});
        QCOMPARE(m_desk->modalWindows, shown ? QList<QDialog*>{window()} : QList<QDialog*>());
        if (shown) {
            QCOMPARE(flags.testFlag(Qt::FramelessWindowHint), tablet);
            QCOMPARE(flags.testFlag(Qt::WindowMinMaxButtonsHint), !tablet);
        }
    }

    // Yes to the question on closing shows the window modally as it stands:
    // no login gate, and its border is not set again.
    void exitQuestionShowsItPlainly_data()
    {
        QTest::addColumn<bool>("tablet");

        QTest::newRow("desktop") << false;
        QTest::newRow("tablet") << true;
    }

    void exitQuestionShowsItPlainly()
    {
        QFETCH(bool, tablet);

        einstellungen_aufloesungModus = tablet ? 1 : 0;
        einstellungen_TagestransaktionenDialog = true;
        m_desk->answerYes = true;
        const Qt::WindowFlags before = window()->windowFlags();
        Qt::WindowFlags flags;
        m_desk->onModal = [&flags](QDialog& window) {
            flags = window.windowFlags();
            return int(QDialog::Rejected);
        };
        formHaupt->show();
        formHaupt->close();

        QCOMPARE(m_desk->modalWindows, QList<QDialog*>{window()});
        QCOMPARE(flags, before);
        QCOMPARE(m_desk->calls(), QStringList());
    }

    // The day chosen once stays chosen for the run: after closing, when
    // opened again from the main window and through the question on exit.
    void chosenDayKeptForTheRun()
    {
        QList<QDateTime> days;
        QStringList captions;
        m_desk->onModal = [&](QDialog& shown) {
            if (&shown != window())
                return int(QDialog::Rejected);
            shown.show();
            days << window()->ADVSCALDatum->selectedDate();
            captions << caption();
            if (days.size() == 1)
                pressKey(Qt::Key_Left);
            window()->btnAbbrechen->click();
            return int(QDialog::Rejected);
        };
        formHaupt->show();
        formHaupt->btnTagesberichtDrucken->click();
        formHaupt->btnTagesberichtDrucken->click();
        einstellungen_TagestransaktionenDialog = true;
        m_desk->answerYes = true;
        formHaupt->close();

        const QDate today = QDate::currentDate();
        const QDate yesterday = today.addDays(-1);
        QCOMPARE(days, (QList<QDateTime>{today.startOfDay(), yesterday.startOfDay(), yesterday.startOfDay()}));
        const QString chosenCaption = QStringLiteral("Tagesbericht vom ") + yesterday.toString(QStringLiteral("dd.MM.yyyy"))
                                      + QStringLiteral(" ausdrucken");
        QCOMPARE(captions.mid(1), (QStringList{chosenCaption, chosenCaption}));
        QCOMPARE(m_desk->reports, 0);
    }

private:
    std::unique_ptr<DeskWindows> m_desk;
};

QTEST_MAIN(TestTagesberichtFenster)
#include "tst_tagesberichtfenster.moc"
