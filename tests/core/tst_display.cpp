// The message window and the modal display routine, with the user's part
// taken by the modal seam and the monitors set by hand.
#include "core/UnitDialog.h"
#include "core/UnitTcUtils.h"
#include "platform/Modal.h"
#include "platform/Screens.h"
#include "TestFiles.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// What the modal seam saw of a window when it was shown; the timer, text and colour are filled in
// only for the message window.
struct Shown {
    QPoint topLeft;
    bool timerActive = false;
    int timerInterval = 0;
    QString text;
    QColor colour;
    Qt::WindowFlags flags;
    Qt::WindowStates state;
};

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    // formDialog is created once for the whole case, and the two variables point to sim.cfg and
    // calls.log in m_dir, which writeSimulation and calls use.
    void initTestCase()
    {
        formDialog = new TformDialog;
        QVERIFY(m_dir.isValid());
        qputenv("RIZUZURUZ_SIM", QFile::encodeName(m_dir.filePath(QStringLiteral("sim.cfg"))));
        qputenv("RIZUZURUZ_SIM_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("calls.log"))));
        recordModalShowings();
    }

private:
    // The handler shows the window, records a Shown, and closes it with Accepted right away, so
    // Dialog and tolvaShowModal return without anyone clicking.
    void recordModalShowings()
    {
        platform::setModalHandler([this](QDialog& window) {
            window.show();
            Shown shown;
            shown.topLeft = window.pos();
            if (&window == formDialog) {
                shown.timerActive = formDialog->TimerClose->isActive();
                shown.timerInterval = formDialog->TimerClose->interval();
                shown.text = formDialog->lblMeldung->text();
                shown.colour = formDialog->palette().color(QPalette::Window);
            }
            shown.flags = window.windowFlags();
            shown.state = window.windowState();
            m_shown << shown;
            // done closes the window, so by the time the call returns the timer must be stopped,
            // as dialogPlacementAndTimer checks.
            window.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
    }

private slots:

    void cleanupTestCase()
    {
        // Restores the real modal loop and the real screens before the message window is deleted.
        platform::setModalHandler({});
        platform::Screens::setFake(std::nullopt);
        delete formDialog;
        formDialog = nullptr;
    }

    void init()
    {
        // Each test starts with no recorded showings and no call log, so calls() reports only that
        // test's calls.
        m_shown.clear();
        QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
    }

    void dialogPlacementAndTimer_data()
    {
        QTest::addColumn<QList<QSize>>("monitors");
        // The simulated answer to getinfo("2monitore"); only the exact "JA" counts, since "ja" and
        // an empty answer leave the window on the first monitor.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sollMonitor");
        QTest::addColumn<int>("timerSec");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<int>("timerInterval"); // 0: timer not running
        QTest::addColumn<QStringList>("libraryCalls");

        const QList<QSize> one{QSize(1920, 1080)};
        const QList<QSize> two{QSize(1920, 1080), QSize(1280, 1024)};
        const QStringList asked{QStringLiteral("getinfo(\"2monitore\", \"\")")};

        // The library is asked only when sollMonitor is 1; the second monitor also needs two
        // monitors and "JA", and the timer runs only there with a non-zero timerSec, for example 3
        // s giving 3000 ms.
        QTest::newRow("one monitor") << one << "JA" << 0 << 0 << QPoint(700, 442) << 0 << QStringList();
        QTest::newRow("1680 x 1050") << QList<QSize>{QSize(1680, 1050)} << "JA" << 0 << 0 << QPoint(580, 428) << 0 << QStringList();
        QTest::newRow("1366 x 768") << QList<QSize>{QSize(1366, 768)} << "JA" << 0 << 0 << QPoint(423, 286) << 0 << QStringList();
        QTest::newRow("payment, second monitor") << two << "JA" << 1 << 0 << QPoint(2300, 414) << 0 << asked;
        QTest::newRow("payment, second monitor, timer") << two << "JA" << 1 << 3 << QPoint(2300, 414) << 3000 << asked;
        QTest::newRow("payment, answer in lower case") << two << "ja" << 1 << 3 << QPoint(700, 442) << 0 << asked;
        QTest::newRow("payment, empty answer") << two << "" << 1 << 3 << QPoint(700, 442) << 0 << asked;
        QTest::newRow("payment, one monitor") << one << "JA" << 1 << 3 << QPoint(700, 442) << 0 << asked;
        QTest::newRow("no payment, two monitors") << two << "JA" << 0 << 3 << QPoint(700, 442) << 0 << QStringList();
    }

    void dialogPlacementAndTimer()
    {
        QFETCH(QList<QSize>, monitors);
        QFETCH(QString, answer);
        QFETCH(int, sollMonitor);
        QFETCH(int, timerSec);
        QFETCH(QPoint, topLeft);
        QFETCH(int, timerInterval);
        QFETCH(QStringList, libraryCalls);

        // The fake layout puts the first monitor at the origin and lists every monitor of the row.
        platform::Screens::setFake(platform::ScreenLayout{QRect(QPoint(0, 0), monitors.first()), monitors});
        writeSimulation(QStringLiteral("info.2monitore. = %1\n").arg(answer));
        Dialog(sollMonitor, timerSec, QStringLiteral("Vielen Dank!"));

        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].topLeft, topLeft);
        QCOMPARE(m_shown[0].timerActive, timerInterval > 0);
        if (timerInterval > 0)
            QCOMPARE(m_shown[0].timerInterval, timerInterval);
        QCOMPARE(m_shown[0].text, QStringLiteral("Vielen Dank!"));
        // The background colour is the same in every row, whatever the monitor or the timer.
        QCOMPARE(m_shown[0].colour, QColor(0xFF, 0x80, 0x40));
        QCOMPARE(calls(), libraryCalls);
        QVERIFY(!formDialog->TimerClose->isActive()); // stopped when the window closed
    }

    void timerClosesTheMessageByItself()
    {
        // Clears the handler, so Dialog runs the real modal loop and only returns when the close
        // timer ends it.
        platform::setModalHandler({}); // the real modal loop
        const QList<QSize> two{QSize(1920, 1080), QSize(1280, 1024)};
        platform::Screens::setFake(platform::ScreenLayout{QRect(0, 0, 1920, 1080), two});
        writeSimulation(QStringLiteral("info.2monitore. = JA\n"));
        QElapsedTimer timer;
        timer.start();
        Dialog(1, 1, QStringLiteral("Zahlung war erfolgreich vielen Dank!"));
        // 900 ms leaves a margin below the 1000 ms interval, while still showing that the wait
        // lasted about as long as the timer.
        QVERIFY(timer.elapsed() >= 900);
        QVERIFY(formDialog->isHidden());
        // Puts the recording handler back, because the tests that follow expect their showings in
        // m_shown.
        recordModalShowings();
    }

    void messageWindowDesign()
    {
        // The same outer size of 520 x 195 that the placement rows assume.
        QCOMPARE(formDialog->size(), QSize(520, 195));
        QCOMPARE(formDialog->maximumSize(), QSize(520, 280));
        QVERIFY(formDialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(formDialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(formDialog->lblMeldung->geometry(), QRect(8, 8, 512, 89));
        QCOMPARE(formDialog->btn_okk->geometry(), QRect(163, 111, 185, 76));
        QVERIFY(formDialog->btn_okk->text().isEmpty());
        QVERIFY(formDialog->lblMeldung->wordWrap());
        QCOMPARE(formDialog->lblMeldung->font().pixelSize(), 19);
        QVERIFY(formDialog->lblMeldung->font().bold());
    }

    void keysOfTheMessageWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }

    void keysOfTheMessageWindow()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        formDialog->show();
        QVERIFY(QTest::qWaitForWindowActive(formDialog));
        // The OK button must have the focus when the window opens, so the key goes to the button.
        QCOMPARE(QApplication::focusWidget(), formDialog->btn_okk);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_COMPARE_WITH_TIMEOUT(formDialog->isHidden(), closes, 500);
        // Hides the window in any case, so the next row starts with it closed.
        formDialog->hide();
    }

    void showModalBorderFollowsTheLayout_data()
    {
        QTest::addColumn<int>("aufloesungModus");
        QTest::addColumn<bool>("frameless");
        QTest::newRow("tablet") << 1 << true;
        QTest::newRow("desktop") << 0 << false;
        QTest::newRow("other value is desktop") << 2 << false;
    }

    void showModalBorderFollowsTheLayout()
    {
        QFETCH(int, aufloesungModus);
        QFETCH(bool, frameless);
        // The global layout setting decides the border; it is set back to 0 at the end, so later
        // tests see the desktop layout.
        einstellungen_aufloesungModus = aufloesungModus;
        QDialog window;
        window.setWindowState(Qt::WindowMaximized);
        tolvaShowModal(&window);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(bool(m_shown[0].flags & Qt::FramelessWindowHint), frameless);
        // Outside the tablet layout the window gets a title bar, and its maximised state is taken
        // away before it is shown.
        if (!frameless) {
            QVERIFY(m_shown[0].flags & Qt::WindowTitleHint);
            QVERIFY(!(m_shown[0].state & Qt::WindowMaximized));
        }
        // The frameless flag set by tolvaShowModal stays on the window after it has closed.
        QCOMPARE(bool(window.windowFlags() & Qt::FramelessWindowHint), frameless); // stays after closing
        einstellungen_aufloesungModus = 0;
    }

private:
    // Truncates the file, so each call replaces the answers of the row before; the QFile closes
    // when it goes out of scope.
    void writeSimulation(const QString& text)
    {
        QFile file(m_dir.filePath(QStringLiteral("sim.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QStringList calls() const
    {
        return readCallLog(m_dir.filePath(QStringLiteral("calls.log")));
    }

    // Lives as long as the test case, because the variables set in initTestCase point into it.
    QTemporaryDir m_dir;
    QList<Shown> m_shown;
};

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
