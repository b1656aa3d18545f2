// The guard around every event handler: an error ends the handler and is
// shown as the standard error message; nothing reaches Qt.
#include "platform/DeskError.h"

#include <QtTest>

#include <stdexcept>

class TestDeskError : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before each test function, so each test starts with an empty m_shown and a
    // presenter that records messages instead of displaying them.
    void init()
    {
        m_shown.clear();
        platform::setErrorPresenter([this](const QString& text) { m_shown << text; });
    }

    // An empty function replaces the recording lambda, so no presenter holding this test object's
    // pointer stays installed after the test.
    void cleanup() { platform::setErrorPresenter({}); }

    void errorsEndTheHandlerAndAreShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("desk error gains a final full stop") << 0 << "Es ist kein Drucker eingerichtet.";
        QTest::newRow("text ending in a full stop stays") << 1 << "In X kann nicht geschrieben werden.";
        QTest::newRow("standard exception") << 2 << "kaputt.";
        QTest::newRow("anything else") << 3 << "Unbekannter Fehler.";
    }

    // kind selects what the handler throws. after stays false because the throw leaves the lambda
    // before the assignment, and exactly one message must be recorded.
    void errorsEndTheHandlerAndAreShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        bool after = false;
        platform::guarded([&] {
            switch (kind) {
            case 0: throw platform::DeskError(QStringLiteral("Es ist kein Drucker eingerichtet"));
            case 1: throw platform::DeskError(QStringLiteral("In X kann nicht geschrieben werden."));
            // The expected text for this row is "kaputt." because a full stop is added to what().
            case 2: throw std::runtime_error("kaputt");
            // An int, which is no exception class, exercises the catch-all path that shows the
            // generic message.
            default: throw 42;
            }
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(m_shown, QStringList{shown});
    }

    void handlerWithoutErrorShowsNothing()
    {
        bool ran = false;
        platform::guarded([&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(m_shown.isEmpty());
    }

    void titleIsTheProgramName()
    {
        // This binary is tst_deskerror: its title keeps the first character
        // and lowers the rest.
        QCOMPARE(platform::applicationTitle(), QStringLiteral("tst_deskerror"));
    }

private:
    QStringList m_shown;
};

QTEST_GUILESS_MAIN(TestDeskError)
#include "tst_deskerror.moc"
