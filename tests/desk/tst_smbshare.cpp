// The desk's files on a real Windows share: a Samba server of the test's
// own on 127.0.0.1, its share mounted through smbnetfs (a client in user
// space, through FUSE), and the desk's own writers working in a folder of
// the mount. Skipped where samba, smbnetfs, FUSE or root are missing, or
// where another server holds port 445.
#include "core/UnitTcUtils.h"
#include "desk/DayFile.h"
#include "desk/Nachtragsliste.h"
#include "platform/AtomicFile.h"
#include "platform/DeskError.h"
#include "platform/IniFile.h"
#include "platform/SystemLocale.h"
#include "ChildWatch.h"
#include "DayFileReport.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int startTimeoutMs = 20000;
const char password[] = "kasse-1";

// Whether a server answers on 127.0.0.1:445.
bool port445Answers()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(445);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Whether `folder` is a mount point of this process's view.
bool isMountPoint(const QString& folder)
{
    const QByteArray table = readBytes(QStringLiteral("/proc/self/mountinfo"));
    return table.contains(' ' + QFile::encodeName(folder) + ' ');
}

QString program(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    writeBytes(path, bytes);
    QVERIFY(QFile::setPermissions(path, permissions));
}

// Samba serving the folder share/ of a temporary folder as "kasse" on
// 127.0.0.1, mounted at mnt/ through smbnetfs. Both end with this object,
// or with the test binary should that die; the mount is then undone.
class SambaShare {
public:
    // Why the share cannot be had on this machine at all; empty when it can.
    static QString missing()
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root: smbd serves port 445, smbnetfs mounts through FUSE");
        if (program("smbd").isEmpty() || program("smbpasswd").isEmpty() || program("smbnetfs").isEmpty())
            return QStringLiteral("samba or smbnetfs is not installed (apt-get install samba smbnetfs)");
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0)
            return QStringLiteral("no FUSE: /dev/fuse cannot be opened");
        ::close(fuse);
        if (port445Answers())
            return QStringLiteral("another server answers on 127.0.0.1:445");
        return {};
    }

    SambaShare()
    {
        const QString base = m_dir.path();
        for (const char* folder : {"share", "mnt", "home", "samba/private", "samba/lock", "samba/state", "samba/cache",
                                   "samba/pid", "samba/log"})
            QVERIFY(QDir().mkpath(base + QLatin1Char('/') + QLatin1String(folder)));
        const QString config = base + QStringLiteral("/samba/smb.conf");
        writeFile(config,
                  QStringLiteral("[global]\n"
                                 "netbios name = KASSENSERVER\n"
                                 "interfaces = 127.0.0.1\n"
                                 "bind interfaces only = yes\n"
                                 "smb ports = 445\n"
                                 "server role = standalone server\n"
                                 "private dir = %1/samba/private\n"
                                 "lock directory = %1/samba/lock\n"
                                 "state directory = %1/samba/state\n"
                                 "cache directory = %1/samba/cache\n"
                                 "pid directory = %1/samba/pid\n"
                                 "ncalrpc dir = %1/samba/pid/ncalrpc\n"
                                 "log file = %1/samba/log/smbd.log\n"
                                 "passdb backend = tdbsam:%1/samba/private/passdb.tdb\n"
                                 "load printers = no\n"
                                 "printcap name = /dev/null\n"
                                 "disable spoolss = yes\n"
                                 "[kasse]\n"
                                 "path = %1/share\n"
                                 "read only = no\n")
                      .arg(base)
                      .toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner);
        QProcess user;
        user.start(program("smbpasswd"), {QStringLiteral("-c"), config, QStringLiteral("-s"), QStringLiteral("-a"),
                                          QStringLiteral("root")});
        user.write(QByteArray(password) + '\n' + password + '\n');
        user.closeWriteChannel();
        QVERIFY2(user.waitForFinished(startTimeoutMs) && user.exitCode() == 0, qPrintable(endOf(user)));

        start(m_smbd, program("smbd"),
              {QStringLiteral("--foreground"), QStringLiteral("--no-process-group"), QStringLiteral("-s"), config});
        ChildWatch watch;
        watch.add(&m_smbd);
        QVERIFY2(watch.waitUntil(port445Answers, startTimeoutMs),
                 qPrintable(watch.failure(QStringLiteral("smbd did not answer on 127.0.0.1:445"))));

        // smbnetfs reads the password only from a file that no one else may read.
        const QString clientConfig = base + QStringLiteral("/home/smbnetfs.conf");
        writeFile(clientConfig,
                  QStringLiteral("auth \"root\" \"%1\"\nsmb_query_browsers false\nsmb_timeout 5000\n")
                      .arg(QLatin1String(password))
                      .toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
        m_smbnetfs.setProcessEnvironment(environment);
        m_mountPoint = base + QStringLiteral("/mnt");
        start(m_smbnetfs, program("smbnetfs"),
              {m_mountPoint, QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("config=") + clientConfig});
        watch.add(&m_smbnetfs);
        QVERIFY2(watch.waitUntil([this] { return isMountPoint(m_mountPoint); }, startTimeoutMs),
                 qPrintable(watch.failure(QStringLiteral("smbnetfs mounted nothing"))));
        QVERIFY2(watch.waitUntil([this] { return QFileInfo(folder()).isDir(); }, startTimeoutMs),
                 qPrintable(watch.failure(QStringLiteral("the share did not show in the mount"))));
    }

    ~SambaShare()
    {
        stop(m_smbnetfs);
        if (isMountPoint(m_mountPoint))
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        stop(m_smbd);
    }

    SambaShare(const SambaShare&) = delete;
    SambaShare& operator=(const SambaShare&) = delete;

    // The share's root in the mount.
    QString folder() const { return m_mountPoint + QStringLiteral("/127.0.0.1/kasse"); }

private:
    // In a process group of its own: smbd ends the children of its group
    // when it ends.
    static void start(QProcess& process, const QString& name, const QStringList& arguments)
    {
        process.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(name, arguments);
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir m_dir;
    QString m_mountPoint;
    QProcess m_smbd;
    QProcess m_smbnetfs;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

class TestSmbShare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = SambaShare::missing();
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no Samba share through smbnetfs: ") + why));
        m_share = std::make_unique<SambaShare>();
        QVERIFY(!QTest::currentTestFailed());
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
    }

    // Each case works in a folder of its own on the share, as a desk in a
    // new working directory.
    void init()
    {
        const QString folder = m_share->folder() + QStringLiteral("/%1").arg(++m_case);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QDir::setCurrent(folder));
        ausstehendeZeilenVergessen();
        Initialisierung();
    }

    void cleanup()
    {
        ausstehendeZeilenVergessen();
        QDir::setCurrent(QDir::tempPath());
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(QDir::tempPath());
        m_share.reset();
    }

    // Every payment is confirmed, and the daily report reads each once: in
    // a new day file, across the file's first page (replaced whole under
    // the lock), and when a line deleted by hand comes back with a replace.
    // The median time of a payment is printed.
    void paymentsOnTheShare_data()
    {
        QTest::addColumn<bool>("leereDatei");   // an empty day file at the start
        QTest::addColumn<int>("zahlungen");
        QTest::addColumn<bool>("vonHand");      // then the second line deleted by hand, and one more payment
        QTest::newRow("a new day file") << false << 3 << false;
        QTest::newRow("an append that crosses the first page") << true << 100 << false;
        QTest::newRow("a line deleted by hand, then a replace") << true << 3 << true;
    }

    void paymentsOnTheShare()
    {
        QFETCH(bool, leereDatei);
        QFETCH(int, zahlungen);
        QFETCH(bool, vonHand);
        const QDate heute = QDate::currentDate();
        const QString datei = transaktionsDateiName(heute);
        if (leereDatei)
            writeBytes(datei, QByteArray());

        QStringList ids;
        QStringList gescheitert;
        QList<double> dauer;
        const auto zahlen = [&] {
            ids << QStringLiteral("T-%1").arg(ids.size() + 1);
            const QDateTime moment(heute, QTime(14, 5, 9));
            QElapsedTimer uhr;
            uhr.start();
            try {
                transaktionSpeichern(ids.last(), QStringLiteral("100200"), QStringLiteral("12,5"), moment, moment,
                                     QStringLiteral("EUR"));
            } catch (const platform::DeskError& e) {
                gescheitert << ids.last() + QStringLiteral(": ") + e.message();
            }
            dauer << uhr.nsecsElapsed() / 1e6;
        };
        for (int n = 0; n < zahlungen; ++n)
            zahlen();
        if (vonHand) {
            QStringList zeilen = QString::fromLatin1(readBytes(datei)).split(QStringLiteral("\r\n"));
            zeilen.removeAt(1);
            writeBytes(datei, zeilen.join(QStringLiteral("\r\n")).toLatin1());
            zahlen();
        }
        qInfo("a payment on the share: %.2f ms (median of %d)", median(dauer), int(dauer.size()));

        QCOMPARE(reportedIds(datei).join(QLatin1Char(' ')), ids.join(QLatin1Char(' ')));
        QCOMPARE(gescheitert, QStringList());
        QCOMPARE(QDir(transaktionsPfad).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
                 QStringList());
        QVERIFY(!QFile::exists(nachtragsliste::dateiName()));
    }

    // The settings file (a key made, then changed), the receipt text and
    // the logo (each made, then replaced) as the settings dialog saves them.
    void storedFilesOnTheShare_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::newRow("settings file") << QStringLiteral("diridavuzeru.ini");
        QTest::newRow("receipt text") << QStringLiteral("tolvaBonText.txt");
        QTest::newRow("logo") << QStringLiteral("logo.bmp");
    }

    void storedFilesOnTheShare()
    {
        QFETCH(QString, datei);
        const bool einstellungen = datei == QLatin1String("diridavuzeru.ini");
        const QString name = einstellungen ? einstellungsDatei() : datei;
        for (const QByteArray& inhalt : {QByteArray("1"), QByteArray("2")}) {
            try {
                if (einstellungen)
                    platform::IniFile(name).writeString(QStringLiteral("DiridAvuzeru"), QStringLiteral("BonTyp"),
                                                        QString::fromLatin1(inhalt));
                else
                    platform::writeFileAtomically(name, "BM" + inhalt);
            } catch (const platform::DeskError& e) {
                QFAIL(qPrintable(e.message()));
            }
            QCOMPARE(readBytes(name), einstellungen ? "[DiridAvuzeru]\r\nBonTyp=" + inhalt + "\r\n" : "BM" + inhalt);
        }
        QCOMPARE(QDir(QFileInfo(name).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
                 QStringList());
    }

private:
    std::unique_ptr<SambaShare> m_share;
    int m_case = 0;
};

QTEST_GUILESS_MAIN(TestSmbShare)
#include "tst_smbshare.moc"
