// The stand-in payment library, driven through its four C functions as the
// desk calls them.
#include "rizuzuruz.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {

// Environment variable holding the path of the configuration file the library reads; init points
// it at an empty file, so every test starts from the demo answers and from pay2 counting at 1001.
const char* const configVariable = "RIZUZURUZ_SIM";
// Environment variable naming the file where each call is logged as one line; init clears it so
// that only callLog writes a log.
const char* const logVariable = "RIZUZURUZ_SIM_LOG";

// The answer as the desk copies it; no value for a null answer.
std::optional<QString> info(const QString& typ, const QString& feld)
{
    // Both key strings stay alive for the whole call, and the answer is copied into a QString at
    // once, before any further library call.
    const char16_t* answer = getinfo(reinterpret_cast<const char16_t*>(typ.utf16()),
                                     reinterpret_cast<const char16_t*>(feld.utf16()));
    if (!answer)
        return std::nullopt;
    return QString::fromUtf16(answer);
}

// Calls pay2 `calls` times with the same arguments and collects the results in call order; with
// the demo answers two calls give 1001, 1002.
QList<int> payResults(int calls)
{
    QList<int> results;
    for (int i = 0; i < calls; ++i)
        results << pay2(u"0", u"1", u"Zweck");
    return results;
}

// Sends what the process writes to standard error into a file until lines()
// is called.
class StderrCapture {
public:
    // Flushes stderr first, so output still buffered goes to the old target, then keeps a
    // duplicate of descriptor 2 and puts the truncated capture file in its place.
    explicit StderrCapture(const QString& path)
        : path_(path)
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Restores standard error when lines() was never called, so a failing test does not leave
    // stderr redirected.
    ~StderrCapture() { restore(); }

    // Restores first, which flushes pending output into the file and sends stderr back before
    // reading. An unreadable file gives an empty list, and skipping empty parts keeps the final
    // newline from adding an empty entry.
    QStringList lines()
    {
        restore();
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // Can run twice: saved_ is -1 after the first run, so the destructor after lines() does
    // nothing.
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QString path_;
    int saved_ = -1;
};

} // namespace

// Each test case gets a fresh configuration from init; configuration, stderr and log files all
// live in dir_ under names made unique by newPath.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void demoAnswers_data();
    void demoAnswers();
    void demoResults();
    void demoWithoutVariable();

    void configuredAnswers_data();
    void configuredAnswers();
    void configuredInitialize();
    void payResultSequence_data();
    void payResultSequence();
    void transactionPlaceholder_data();
    void transactionPlaceholder();

    void unreadableLines_data();
    void unreadableLines();
    void unreadableFile_data();
    void unreadableFile();

    void rereadWhenFileChanges();
    void rereadWhenVariableChanges();

    void callLog();

private:
    // Writes `text` to a new file and points the library at it; a new name
    // each time, so the library always sees a new configuration.
    QString useConfig(const QByteArray& text);
    QString newPath(const QString& stem);

    // One folder for the whole run, so files of earlier tests stay until the object is destroyed.
    QTemporaryDir dir_;
    // Counter shared by all names, so "sim" and "stderr" files never clash; the first name is
    // stem1.
    int files_ = 0;
};

QString TestSimulator::newPath(const QString& stem)
{
    // Pre-increment: stem "sim" gives "sim1", then "stderr2" and so on.
    return dir_.filePath(stem + QString::number(++files_));
}

QString TestSimulator::useConfig(const QByteArray& text)
{
    const QString path = newPath(QStringLiteral("sim"));
    QFile file(path);
    // A short write would leave the library reading a partial configuration, so the whole run
    // stops.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    // Pointing the variable at the new name is enough; the library picks up the new value on its
    // next call.
    qputenv(configVariable, QFile::encodeName(path));
    return path;
}

void TestSimulator::init()
{
    QVERIFY(dir_.isValid());
    qunsetenv(logVariable);
    // An empty file brings the demo answers, resets the pay2 sequence, and writes no message to
    // stderr.
    useConfig({});
}

void TestSimulator::cleanupTestCase()
{
    qunsetenv(configVariable);
    qunsetenv(logVariable);
}

void TestSimulator::demoAnswers_data()
{
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("answer");

    QTest::newRow("second monitor") << "2monitore" << "" << "NEIN";
    QTest::newRow("issuing point") << "istausgabe" << "" << "NEIN";
    QTest::newRow("name") << "user" << "NName" << "Muster-Laden";
    QTest::newRow("street") << "user" << "Strasse" << "Marktplatz 1";
    QTest::newRow("postcode") << "user" << "PLZ" << "12345";
    QTest::newRow("town") << "user" << "Ort" << "Musterstadt";
    QTest::newRow("telephone") << "user" << "TELEFON" << "0123 456789";
    QTest::newRow("terminal") << "user" << "TID" << "4711";
    QTest::newRow("currency") << "waehrung" << "egal" << "EUR";
    QTest::newRow("beneficiary") << "transaction" << "beguenstigter.Nname" << "Muster-Projekt";
    QTest::newRow("beneficiary amount") << "transaction" << "beguenstigter.betrag" << "0.50";
    QTest::newRow("member number") << "member" << "TID" << "100200";
    QTest::newRow("salutation") << "member" << "Anrede" << "Frau";
    QTest::newRow("surname") << "member" << "NName" << "Mustermann";
    QTest::newRow("test environment") << "test" << "NName" << "Testumgebung";
    QTest::newRow("test system") << "test" << "" << "Testsystem";
    QTest::newRow("version") << "version" << "" << "rizuzuruz-sim 1.0";
    // A pair the library does not know gives an empty string, not a null pointer.
    QTest::newRow("unknown pair") << "user" << "Fax" << "";
    QTest::newRow("feld is case-sensitive") << "user" << "nname" << "";
}

void TestSimulator::demoAnswers()
{
    QFETCH(QString, typ);
    QFETCH(QString, feld);
    QFETCH(QString, answer);

    // A demo answer is never null, so the expected value is always wrapped.
    QCOMPARE(info(typ, feld), std::optional<QString>(answer));
    // The receipt leaves off a header line whose answer holds its key name.
    if (typ == u"user")
        QVERIFY(!answer.toUpper().contains(feld.toUpper()));
}

void TestSimulator::demoResults()
{
    // Only "0" has a demo result; "-1", "1" and a null pointer all give 0.
    QCOMPARE(initialize(u"0"), 99200001);
    QCOMPARE(initialize(u"-1"), 0);
    QCOMPARE(initialize(u"1"), 0);
    QCOMPARE(initialize(nullptr), 0);
    QCOMPARE(payResults(2), QList<int>({1001, 1002}));
    // The transaction id follows the last pay2 result, here 1002.
    QCOMPARE(info("transaction", "TransactionId"), std::optional<QString>("T-1002"));
}

void TestSimulator::demoWithoutVariable()
{
    // Makes the library read this test's empty file before the variable goes, so removing it is
    // seen as a change.
    initialize(u"0");   // the library has now seen this test's file
    qunsetenv(configVariable);
    StderrCapture capture(newPath(QStringLiteral("stderr")));

    QCOMPARE(payResults(2), QList<int>({1001, 1002}));
    QCOMPARE(initialize(u"0"), 99200001);
    QCOMPARE(info("user", "NName"), std::optional<QString>("Muster-Laden"));
    // Without the variable the library falls back to the demo silently, unlike a missing file,
    // which reports one line.
    QCOMPARE(capture.lines(), QStringList());
}

void TestSimulator::configuredAnswers_data()
{
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<std::optional<QString>>("answer");

    using Answer = std::optional<QString>;
    QTest::newRow("changed demo answer") << "user" << "NName" << Answer("Café Zum Ärger");
    QTest::newRow("demo answer kept") << "user" << "Strasse" << Answer("Marktplatz 1");
    QTest::newRow("new pair") << "user" << "Fax" << Answer("0123 99");
    QTest::newRow("feld with dots") << "transaction" << "beguenstigter.Nname" << Answer("?");
    QTest::newRow("empty feld") << "istausgabe" << "" << Answer("JA");
    QTest::newRow("empty answer") << "waehrung" << "egal" << Answer("");
    // A bare (null) value makes getinfo return a null pointer; quoted, as in the next row, it
    // stays text with its quotes.
    QTest::newRow("null answer") << "member" << "Anrede" << Answer();
    QTest::newRow("quoted null is text") << "member" << "NName" << Answer("\"(null)\"");
    QTest::newRow("equals sign in value") << "test" << "" << Answer("a=b");
    QTest::newRow("inner blanks kept") << "user" << "Ort" << Answer("Bad  Muster");
    QTest::newRow("beyond the basic plane") << "user" << "TELEFON" << Answer(QString::fromUtf8("\xF0\x9F\x98\x80 €"));
    // Each byte the UTF-8 decoder rejects becomes one replacement character, which gives five for
    // the three broken runs in the configuration.
    QTest::newRow("malformed UTF-8") << "user" << "PLZ" << Answer(QString::fromUtf16(u"1\uFFFD2\uFFFD\uFFFD3\uFFFD\uFFFD"));
    QTest::newRow("non-ASCII key") << "straße" << "Größe" << Answer("XL");
    QTest::newRow("unknown pair") << "foo" << "bar" << Answer("");
}

void TestSimulator::configuredAnswers()
{
    QFETCH(QString, typ);
    QFETCH(QString, feld);
    QFETCH(std::optional<QString>, answer);

    // The text starts with a byte order mark and mixes CRLF and LF, a comment, a blank line and no
    // final newline. Blanks around key and value are trimmed but not inner ones; the value starts
    // after the first '=', and the feld is everything after the type's dot, so it may hold dots or
    // be empty.
    useConfig("\xEF\xBB\xBF  info.user.NName   =   Café Zum Ärger  \r\n"
              "# Eine Akzeptanzstelle\r\n"
              "\r\n"
              "info.user.Fax=0123 99\n"
              "info.transaction.beguenstigter.Nname = ?\n"
              "info.istausgabe. = JA\n"
              "info.waehrung.egal =\n"
              "info.member.Anrede = (null)\n"
              "info.member.NName = \"(null)\"\n"
              "info.test. = a=b\n"
              "info.user.Ort = Bad  Muster\n"
              "info.user.TELEFON = \xF0\x9F\x98\x80 €\n"
              "info.user.PLZ = 1\xFF" "2\xC0\xAF" "3\xE2\x82\n"
              "info.straße.Größe = XL");
    QCOMPARE(info(typ, feld), answer);
}

void TestSimulator::configuredInitialize()
{
    useConfig("initialize.0 = 99200000\ninitialize.-1 = -2147483648\n");
    QCOMPARE(initialize(u"0"), 99200000);
    // Written as a difference because the literal 2147483648 does not fit an int; the value is
    // INT_MIN.
    QCOMPARE(initialize(u"-1"), -2147483647 - 1);
    // Keys match their text exactly, so a leading blank or an empty string finds no entry and
    // gives 0.
    QCOMPARE(initialize(u" 0"), 0);
    QCOMPARE(initialize(u""), 0);
}

void TestSimulator::payResultSequence_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QList<int>>("results");

    // Once the list is used up, counting goes on from pay2.next or, without it, from 1001; a later
    // results line replaces the whole list.
    QTest::newRow("list, then counting from the demo start")
        << QByteArray("pay2.results = 9, 10, 11") << QList<int>{9, 10, 11, 1001, 1002};
    QTest::newRow("list, then counting from next")
        << QByteArray("pay2.next = 500\npay2.results = 0,-1,10") << QList<int>{0, -1, 10, 500, 501};
    QTest::newRow("empty list") << QByteArray("pay2.results =") << QList<int>{1001, 1002};
    QTest::newRow("later line wins")
        << QByteArray("pay2.results = 1, 2\npay2.results = 3") << QList<int>{3, 1001};
    QTest::newRow("counting from a negative start") << QByteArray("pay2.next = -1") << QList<int>{-1, 0, 1};
    // Counting past INT_MAX wraps round to INT_MIN.
    QTest::newRow("counting wraps at the top")
        << QByteArray("pay2.next = 2147483647") << QList<int>{2147483647, -2147483647 - 1};
}

void TestSimulator::payResultSequence()
{
    QFETCH(QByteArray, config);
    QFETCH(QList<int>, results);

    useConfig(config);
    QList<int> got;
    for (int i = 0; i < results.size(); ++i) {
        got << pay2(u"0", u"1", u"Zweck");
        // Proves that getinfo calls between payments consume no result.
        info("user", "NName");   // other calls leave the sequence alone
    }
    QCOMPARE(got, results);
}

void TestSimulator::transactionPlaceholder_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("answer");

    QTest::newRow("prefixed") << QByteArray("T-%n") << "T-11";
    // Every %n is replaced, but only lowercase n after a percent sign is a placeholder.
    QTest::newRow("twice") << QByteArray("%n/%n") << "11/11";
    QTest::newRow("lone percent") << QByteArray("100%") << "100%";
    QTest::newRow("other letter") << QByteArray("%N %x") << "%N %x";
}

void TestSimulator::transactionPlaceholder()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, answer);

    useConfig("pay2.results = 7, 11\ninfo.transaction.TransactionId = " + value);
    pay2(u"0", u"1", u"Zweck");
    pay2(u"0", u"1", u"Zweck");
    // The two payments take 7 and then 11, so the placeholder shows the latest result, 11.
    QCOMPARE(info("transaction", "TransactionId"), std::optional<QString>(answer));
}

void TestSimulator::unreadableLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("rejected");

    QTest::newRow("no equals sign") << QByteArray("initialize.0 99200001") << true;
    QTest::newRow("unknown key") << QByteArray("initialise.0 = 1") << true;
    QTest::newRow("key in other case") << QByteArray("Pay2.next = 1") << true;
    QTest::newRow("info without feld") << QByteArray("info.user = Halle") << true;
    QTest::newRow("info alone") << QByteArray("info = Halle") << true;
    QTest::newRow("not a number") << QByteArray("pay2.next = 12x") << true;
    QTest::newRow("empty number") << QByteArray("initialize.-1 =") << true;
    QTest::newRow("above 32 bits") << QByteArray("initialize.-1 = 2147483648") << true;
    QTest::newRow("below 32 bits") << QByteArray("pay2.next = -2147483649") << true;
    QTest::newRow("empty list item") << QByteArray("pay2.results = 9,,11") << true;
    QTest::newRow("bad list item") << QByteArray("pay2.results = 9, elf") << true;
    // Both 32-bit limits are accepted, while one beyond either limit is rejected.
    QTest::newRow("32-bit extremes") << QByteArray("pay2.results = -2147483648, 2147483647") << false;
    QTest::newRow("indented comment") << QByteArray("   # pay2.next 5") << false;
    QTest::newRow("blank line") << QByteArray(" \t ") << false;
}

void TestSimulator::unreadableLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, rejected);

    StderrCapture capture(newPath(QStringLiteral("stderr")));
    // The probed line is the file's third line: the first sets initialize.-1, the second is blank.
    const QString path = useConfig("initialize.-1 = 5\n\n" + line + "\ninitialize.0 = 77\ninfo.user.Ort = Halle\n");
    // The lines around the probed third line take effect all the same.
    QCOMPARE(initialize(u"-1"), 5);
    QCOMPARE(initialize(u"0"), 77);
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Halle"));

    const QStringList lines = capture.lines();
    if (!rejected) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 1);
    const QString prefix = "rizuzuruz-sim: " + path + ":3: ";
    QVERIFY2(lines.first().startsWith(prefix) && lines.first().size() > prefix.size(), qPrintable(lines.first()));
}

void TestSimulator::unreadableFile_data()
{
    QTest::addColumn<bool>("directory");

    QTest::newRow("missing") << false;
    QTest::newRow("a directory") << true;
}

void TestSimulator::unreadableFile()
{
    QFETCH(bool, directory);

    const QString path = newPath(QStringLiteral("absent"));
    // Both cases leave no readable file at the path: either nothing is there, or a folder takes
    // the name.
    if (directory)
        QVERIFY(QDir().mkdir(path));
    StderrCapture capture(newPath(QStringLiteral("stderr")));
    qputenv(configVariable, QFile::encodeName(path));

    QCOMPARE(initialize(u"0"), 99200001);
    QCOMPARE(payResults(2), QList<int>({1001, 1002}));
    QCOMPARE(info("user", "NName"), std::optional<QString>("Muster-Laden"));

    const QStringList lines = capture.lines();
    // Three calls, yet one message in all.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("rizuzuruz-sim: " + path + ": "), qPrintable(lines.first()));
}

void TestSimulator::rereadWhenFileChanges()
{
    const QString path = useConfig("pay2.results = 11, 12\ninfo.user.Ort = Aachen\n");
    QCOMPARE(payResults(1), QList<int>({11}));
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Aachen"));

    // Same size, later modification time: read again, the list starts afresh.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The new text has the same length as the old, so only the modification time can reveal the
    // change.
    file.write("pay2.results = 21, 22\ninfo.user.Ort = Bochum\n");
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moved a minute forward, since a write within the same second could leave the time unchanged;
    // the file must be open for setFileTime.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Bochum"));
    // The reread restarts the results list at 21, not after the one result already taken.
    QCOMPARE(payResults(2), QList<int>({21, 22}));

    // Removed: the demo; written anew: read again.
    QVERIFY(QFile::remove(path));
    StderrCapture capture(newPath(QStringLiteral("stderr")));
    // With the file gone the library answers from the demo and writes one message.
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Musterstadt"));
    QCOMPARE(capture.lines().size(), 1);
    // The same QFile object writes the file anew under the old path.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("info.user.Ort = Celle\n");
    file.close();
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Celle"));
}

void TestSimulator::rereadWhenVariableChanges()
{
    const QString first = useConfig("pay2.results = 11, 12\ninfo.user.Ort = Aachen\n");
    QCOMPARE(payResults(1), QList<int>({11}));
    useConfig("info.user.PLZ = 44787\n");
    // Changing to a new file drops the first file's values, so Ort falls back to the demo answer.
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Musterstadt"));
    QCOMPARE(info("user", "PLZ"), std::optional<QString>("44787"));

    qputenv(configVariable, QFile::encodeName(first));
    QCOMPARE(info("user", "Ort"), std::optional<QString>("Aachen"));
    // Returning to the first file reads it again, and its list starts afresh at 11.
    QCOMPARE(payResults(2), QList<int>({11, 12}));
}

void TestSimulator::callLog()
{
    const QString path = newPath(QStringLiteral("calls"));
    // Set before any call, so that every call below is logged.
    qputenv(logVariable, QFile::encodeName(path));
    QFile log(path);

    SetTabletmode(1);
    // Each line is in the file as soon as the call returns.
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("SetTabletmode(1)\n"));
    log.close();

    SetTabletmode(0);
    initialize(u"0");
    pay2(u"0", u"12,5", u"Zweck");
    getinfo(u"user", u"NName");
    getinfo(u"transaction", u"beguenstigter.Nname");
    // Quotes, backslashes, CR, LF and tab are escaped in the log, while non-ASCII text is written
    // as UTF-8.
    pay2(u"0", u"0,05", u"Spende \"Förder€\" \U0001F600 C:\\Kasse\r\n\tEnde");
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    // The lone high surrogate is logged as a replacement character between a and b.
    getinfo(loneSurrogate, u"");
    // Null pointers are logged as the word null, without quotes.
    getinfo(nullptr, nullptr);
    initialize(u"-1");

    QVERIFY(log.open(QIODevice::ReadOnly));
    // The final newline makes the last element of the split an empty array, as the expected list
    // shows.
    const QList<QByteArray> lines = log.readAll().split('\n');
    const QList<QByteArray> expected = {
        "SetTabletmode(1)",
        "SetTabletmode(0)",
        "initialize(\"0\")",
        "pay2(\"0\", \"12,5\", \"Zweck\")",
        "getinfo(\"user\", \"NName\")",
        "getinfo(\"transaction\", \"beguenstigter.Nname\")",
        "pay2(\"0\", \"0,05\", \"Spende \\\"F\xC3\xB6rder\xE2\x82\xAC\\\" \xF0\x9F\x98\x80 C:\\\\Kasse\\r\\n\\tEnde\")",
        "getinfo(\"a\xEF\xBF\xBD" "b\", \"\")",
        "getinfo(null, null)",
        "initialize(\"-1\")",
        "",
    };
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
