// The windows created at start: what a window needs only once it is shown
// is built when it is first shown, not while the start runs its event loop.
#include "core/Startup.h"
#include "core/UnitDialog.h"
#include "dailyreport/unitTagesberichtDrucken.h"
#include "desk/unitEingabeDesktop.h"
#include "desk/unitEingabeTablet.h"
#include "desk/unitHaupt.h"
#include "platform/MonthCalendar.h"
#include "platform/Panel.h"
#include "settings/unitTolvaPayEinstellungen.h"

#include <QCalendarWidget>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A window of the start and the part of it that waits until it is shown.
struct Deferred {
    QWidget* window;
    const QObject* part;
};

Deferred deferred(const QString& name)
{
    if (name == QLatin1String("settings dialog"))
        return {formRizuzUruzEinstellungen, formRizuzUruzEinstellungen->pcMain};
    if (name == QLatin1String("desktop entry window"))
        return {formEingabeDesktop, formEingabeDesktop->pnlOben};
    if (name == QLatin1String("tablet entry window"))
        return {formEingabeTablet, formEingabeTablet->pnlOben};
    return {formTagesberichtDrucken, formTagesberichtDrucken->ADVSCALDatum->findChild<QCalendarWidget*>()};
}

} // namespace

class TestStartWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        qunsetenv("RIZUZURUZ_SIM");
        createWindows();
        // The first pass of the event loop, in which Qt polishes every new
        // widget.
        QCoreApplication::sendPostedEvents();
    }

    void cleanupTestCase()
    {
        delete formEingabeTablet;
        delete formEingabeDesktop;
        delete formTagesberichtDrucken;
        delete formRizuzUruzEinstellungen;
        delete formDialog;
        delete formHaupt;
        QDir::setCurrent(QDir::tempPath());
    }

    void builtWhenFirstShown_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* name : {"settings dialog", "desktop entry window", "tablet entry window", "daily-report window"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void builtWhenFirstShown()
    {
        QFETCH(QString, window);
        QVERIFY(!deferred(window).part);
        deferred(window).window->show();
        QVERIFY(deferred(window).part);
        deferred(window).window->hide();
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestStartWindows)
#include "tst_startwindows.moc"
