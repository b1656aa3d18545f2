// Start-up: per-computer folders, today's day list, the settings with their
// defaults and reading rules, and the library told the layout first.
#include "core/UnitTcUtils.h"
#include "platform/SystemLocale.h"
#include "Faults.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs Initialisierung in a new temporary working directory with the German locale, and
// then reads back the einstellungen_ globals, the paths and the call log.
class TestInitialisierung : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new folder for every test, so folders and files made by one test's start are never
        // seen by the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // The first variable stays unset and the call log goes into the new folder, so calls()
        // sees only this test's library calls.
        qunsetenv("RIZUZURUZ_SIM");
        qputenv("RIZUZURUZ_SIM_LOG", QFile::encodeName(m_dir->filePath(QStringLiteral("calls.log"))));
        // Sets the locale back to German, because dayFileNames switches it to the US locale.
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    }

    void cleanup()
    {
        qunsetenv("RIZUZURUZ_SIM_LOG");
        // Leaves the folder before it is deleted, so the working directory does not point to a
        // removed path.
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    void withoutSettingsFileEverySettingTakesItsDefault()
    {
        Initialisierung();
        QCOMPARE(einstellungen_DialogTyp, 0);
        QCOMPARE(einstellungen_BetragTyp, false);
        QCOMPARE(einstellungen_BonTyp, 0);
        QCOMPARE(einstellungen_BonGroesse, 80);
        QCOMPARE(einstellungen_TagestransaktionenDialog, true);
        QCOMPARE(einstellungen_aufloesungModus, 0);
        QCOMPARE(einstellungen_Ueberweisungstext, QString());
        QCOMPARE(einstellungen_ErstelltVon, QString());
        // The start reads defaults but does not write a settings file of its own.
        QVERIFY(!QFile::exists(einstellungsDatei()));
        // The layout call is the first library call, with 0 for the default desktop layout.
        QCOMPARE(calls().value(0), QStringLiteral("SetTabletmode(0)"));
        QVERIFY(transaktionFile);
        QVERIFY(transaktionFile->lines.isEmpty());
    }

    void foldersAndPath()
    {
        Initialisierung();
        const QString ordner = QDir::currentPath() + QLatin1Char('/') + GetNetBIOSComputerName();
        // The computer folder is the working directory plus GetNetBIOSComputerName(); the day-file
        // path below it ends in a slash.
        QCOMPARE(transaktionsPfad, ordner + QStringLiteral("/transaktionen/"));
        QVERIFY(QDir(transaktionsPfad).exists());
        QCOMPARE(einstellungsDatei(), ordner + QStringLiteral("/diridavuzeru.ini"));
    }

    void existingComputerFolderGainsOnlyItsDayFileFolder()
    {
        const QString ordner = QDir::currentPath() + QLatin1Char('/') + GetNetBIOSComputerName();
        QVERIFY(QDir().mkdir(ordner));
        // The settings file uses CR LF line ends, as the other settings rows do.
        writeFile(ordner + QStringLiteral("/diridavuzeru.ini"), "[DiridAvuzeru]\r\nBonTyp=2\r\n");
        Initialisierung();
        QVERIFY(QDir(ordner + QStringLiteral("/transaktionen")).exists());
        QCOMPARE(einstellungen_BonTyp, 2);
    }

    // The folders that the first start makes are synced into the folder
    // above each; when that or the making fails, the start shows nothing and
    // goes on, and leaves no folder whose entry may not be on disk.
    void failedFolderAtTheStartShowsNothing_data()
    {
        QTest::addColumn<int>("aufruf");       // faults::Call
        QTest::addColumn<QString>("ordner");   // below the working directory
        QTest::newRow("the working directory's sync fails") << int(faults::Call::Fsync) << "";
        QTest::newRow("the computer folder's sync fails") << int(faults::Call::Fsync) << GetNetBIOSComputerName();
        QTest::newRow("the computer folder cannot be made") << int(faults::Call::MakeFolder) << GetNetBIOSComputerName();
    }

    void failedFolderAtTheStartShowsNothing()
    {
        QFETCH(int, aufruf);
        QFETCH(QString, ordner);
        // An empty folder name stands for the working directory itself, whose sync is the first
        // row's fault.
        const QString pfad = ordner.isEmpty() ? QDir::currentPath() : QDir::currentPath() + QLatin1Char('/') + ordner;
        const faults::Scope scope;
        // The fault matches the call and the path's file-system bytes followed by a newline, and
        // fails it with EIO.
        faults::add({faults::Call(aufruf), QFile::encodeName(pfad) + '\n', EIO});

        Initialisierung();

        // The first registered fault must fire exactly once, so the start does not retry the
        // failed call.
        QCOMPARE(faults::hits(0), 1);
        // No day-file folder may be left behind after the failure, yet the defaults and the layout
        // call still come as usual.
        QVERIFY(!QFileInfo::exists(transaktionsPfad));
        QCOMPARE(einstellungen_BonGroesse, 80);
        QCOMPARE(calls().value(0), QStringLiteral("SetTabletmode(0)"));
    }

    void settingValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("tabletCall");

        // "0x3A" is read as hex 58 and a leading blank is allowed, but "58mm" is rejected and
        // falls back to the default of 80.
        QTest::newRow("hex BonGroesse") << "BonGroesse" << "0x3A" << "BonGroesse=58" << "SetTabletmode(0)";
        QTest::newRow("BonGroesse leading blank") << "BonGroesse" << " 58" << "BonGroesse=58" << "SetTabletmode(0)";
        QTest::newRow("BonGroesse with unit") << "BonGroesse" << "58mm" << "BonGroesse=80" << "SetTabletmode(0)";
        // Any non-zero number turns BetragModus on, shown as 1, while a word such as "ja" reads as
        // 0.
        QTest::newRow("BetragModus 2") << "BetragModus" << "2" << "BetragModus=1" << "SetTabletmode(0)";
        QTest::newRow("BetragModus word") << "BetragModus" << "ja" << "BetragModus=0" << "SetTabletmode(0)";
        // An empty value keeps the default 1, but an explicit 0 turns the dialog off.
        QTest::newRow("TagestransaktionenDialog empty") << "TagestransaktionenDialog" << "" << "TagestransaktionenDialog=1" << "SetTabletmode(0)";
        QTest::newRow("TagestransaktionenDialog 0") << "TagestransaktionenDialog" << "0" << "TagestransaktionenDialog=0" << "SetTabletmode(0)";
        // Only 1 selects the tablet layout; 2 is stored as it is but still gives SetTabletmode(0).
        QTest::newRow("tablet") << "AufloesungModus" << "1" << "AufloesungModus=1" << "SetTabletmode(1)";
        QTest::newRow("layout 2 is desktop") << "AufloesungModus" << "2" << "AufloesungModus=2" << "SetTabletmode(0)";
        QTest::newRow("DialogEinstellungen negative") << "DialogEinstellungen" << "-7" << "DialogEinstellungen=-7" << "SetTabletmode(0)";
        // The file is written as UTF-8, and the umlaut and euro sign must come back unchanged.
        QTest::newRow("purpose text") << "Ueberweisungstext" << "Einkauf bei Müller €" << "Ueberweisungstext=Einkauf bei Müller €" << "SetTabletmode(0)";
        QTest::newRow("garbage number") << "BonTyp" << "zwei" << "BonTyp=0" << "SetTabletmode(0)";
    }

    void settingValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(QString, tabletCall);
        const QString ordner = QDir::currentPath() + QLatin1Char('/') + GetNetBIOSComputerName();
        QVERIFY(QDir().mkdir(ordner));
        writeFile(ordner + QStringLiteral("/diridavuzeru.ini"),
                  QStringLiteral("[DiridAvuzeru]\r\n%1=%2\r\n").arg(key, value).toUtf8());
        Initialisierung();
        // settingText writes the global as text, so a bool shows as 0 or 1.
        QCOMPARE(key + QLatin1Char('=') + settingText(key), expected);
        QCOMPARE(calls().value(0), tabletCall);
    }

    void todaysDayFileIsLoaded_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("encoding");

        // The text of each line comes back without its line end, whether CR LF or LF, and a final
        // newline adds no empty line.
        QTest::newRow("ANSI, CR LF") << QByteArray("1;2;12,5;\r\n3;4;7;\r\n") << QStringList{"1;2;12,5;", "3;4;7;"}
                                     << int(platform::TextEncoding::Ansi);
        QTest::newRow("LF only") << QByteArray("a;\nb;\nc;\n") << QStringList{"a;", "b;", "c;"}
                                 << int(platform::TextEncoding::Ansi);
        // The byte-order mark sets the encoding to UTF-8 and is not part of the first line.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFT-1;100;5;\r\n") << QStringList{"T-1;100;5;"}
                                        << int(platform::TextEncoding::Utf8);
    }

    void todaysDayFileIsLoaded()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(int, encoding);
        // The first start makes the folders that transaktionsDateiName points into, and the second
        // start reads the file written there.
        Initialisierung(); // creates the folders
        writeFile(transaktionsDateiName(QDate::currentDate()), content);
        Initialisierung();
        QCOMPARE(transaktionFile->lines, lines);
        QCOMPARE(int(transaktionFile->encoding), encoding);
    }

    void unreadableDayFileStartsAnEmptyList()
    {
        Initialisierung();
        // A folder at the day file's path cannot be read as a file, and the start goes on with an
        // empty list.
        QVERIFY(QDir().mkdir(transaktionsDateiName(QDate::currentDate()))); // a folder in its place
        Initialisierung();
        QVERIFY(transaktionFile->lines.isEmpty());
    }

    void vanishedWorkingDirectoryGivesTheDefaults()
    {
        QTemporaryDir verschwindet;
        QVERIFY(QDir::setCurrent(verschwindet.path()));
        // The working directory is removed while it is still current, so every path relative to it
        // is gone.
        QVERIFY(verschwindet.remove());
        Initialisierung();
        QCOMPARE(einstellungen_BonGroesse, 80);
        QVERIFY(transaktionFile && transaktionFile->lines.isEmpty());
        QCOMPARE(calls().value(0), QStringLiteral("SetTabletmode(0)"));
    }

    // Every file of the working directory stays below ".", so that nothing
    // is read from or written to the file-system root.
    void vanishedWorkingDirectoryKeepsFilesOffTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        // Every expected path starts with "./"; for the settings file, %1 is replaced by the
        // computer name.
        QTest::newRow("receipt text") << "bonText" << "./tolvaBonText.txt";
        QTest::newRow("logo") << "logo" << "./logo.bmp";
        QTest::newRow("settings file") << "einstellungen" << "./%1/diridavuzeru.ini";
    }

    void vanishedWorkingDirectoryKeepsFilesOffTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QTemporaryDir verschwindet;
        QVERIFY(QDir::setCurrent(verschwindet.path()));
        QVERIFY(verschwindet.remove());
        const QString pfad = path == QLatin1String("bonText") ? bonTextDatei()
            : path == QLatin1String("logo")                  ? logoDatei()
                                                             : einstellungsDatei();
        QCOMPARE(pfad, relative.arg(GetNetBIOSComputerName()));
    }

    // Writes killed in an earlier run leave temporary files beside the
    // desk's files; the start removes them, and only them.
    void startRemovesLeftOverTemporaryFiles()
    {
        Initialisierung();
        const QString zustand = m_dir->filePath(QStringLiteral("zustand"));
        // Points the state folder into the test's folder, so the leftover in its diridavuzeru
        // folder is made and checked there.
        qputenv("XDG_STATE_HOME", QFile::encodeName(zustand));
        QVERIFY(QDir().mkpath(zustand + QStringLiteral("/diridavuzeru")));
        // Each leftover has the form of a dot, the name of a desk file, a suffix and ".tmp", and
        // lies next to that file.
        const QStringList reste{
            transaktionsPfad + QStringLiteral(".Transaktion vom 17-09-2018.txt.0badf00d.tmp"),
            computerOrdner() + QStringLiteral("/.diridavuzeru.ini.0123abcd.tmp"),
            QDir::currentPath() + QStringLiteral("/.tolvaBonText.txt.89abcdef.tmp"),
            QDir::currentPath() + QStringLiteral("/.logo.bmp.00000001.tmp"),
            zustand + QStringLiteral("/diridavuzeru/.nachzutragen.txt.fedcba98.tmp"),
        };
        // This file has the same form and the same suffix as a leftover, but no desk file has that
        // name, so the suffix alone must not decide what is removed.
        const QString fremd = QDir::currentPath() + QStringLiteral("/.notiz.txt.0123abcd.tmp");
        for (const QString& rest : reste + QStringList{fremd})
            writeFile(rest, "halb geschrieben");

        temporaereDateienEntfernen();

        for (const QString& rest : reste)
            QVERIFY2(!QFile::exists(rest), qPrintable(rest));
        QVERIFY(QFile::exists(fremd));
    }

    void dayFileNames_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("name");
        QTest::newRow("German") << true << "Transaktion vom 17-09-2018.txt";
        // The German name puts the day first and the month with a leading zero; the US name puts
        // the month first, without one.
        QTest::newRow("US") << false << "Transaktion vom 9-17-2018.txt";
    }

    void dayFileNames()
    {
        QFETCH(bool, german);
        QFETCH(QString, name);
        platform::SystemLocale::setCurrent(german ? platform::SystemLocale::german() : platform::SystemLocale::us());
        Initialisierung();
        QCOMPARE(transaktionsDateiName(QDate(2018, 9, 17)), transaktionsPfad + name);
    }

private:
    // The QFile closes, and so flushes, when it goes out of scope at the end of the helper.
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QStringList calls() const
    {
        return readCallLog(m_dir->filePath(QStringLiteral("calls.log")));
    }

    static QString settingText(const QString& key)
    {
        if (key == QLatin1String("DialogEinstellungen")) return QString::number(einstellungen_DialogTyp);
        if (key == QLatin1String("BetragModus")) return QString::number(einstellungen_BetragTyp);
        if (key == QLatin1String("BonGroesse")) return QString::number(einstellungen_BonGroesse);
        if (key == QLatin1String("BonTyp")) return QString::number(einstellungen_BonTyp);
        if (key == QLatin1String("TagestransaktionenDialog")) return QString::number(einstellungen_TagestransaktionenDialog);
        if (key == QLatin1String("AufloesungModus")) return QString::number(einstellungen_aufloesungModus);
        if (key == QLatin1String("Ueberweisungstext")) return einstellungen_Ueberweisungstext;
        // An unknown key gives "?", so a misspelled key in a row makes the comparison fail.
        return QStringLiteral("?");
    }

    // Made in init and reset in cleanup, so every test gets a new folder that is removed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestInitialisierung)
#include "tst_initialisierung.moc"
