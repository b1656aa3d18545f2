// The main window as a window: its design and bottom row, the tablet
// geometry, the login gate and the set-up of the entry window, the
// configuration button, the exit question, the answer to a second start, and
// the payment call.
#include "DeskWindows.h"

#include "core/Startup.h"
#include "desk/MainLayout.h"
#include "platform/BitmapButton.h"
#include "platform/Fonts.h"
#include "platform/ImageBox.h"
#include "platform/Panel.h"

#include <QApplication>
#include <QSignalSpy>

#include <memory>

namespace {

// These are the keypad and area colours of an issuing point. checkSetUp and pointTypeAndTitle
// compare the entry window's panels against them, so a change of the point colours must be made
// here as well.
const QColor ausgabeTastatur(0x02, 0x87, 0xC1);
const QColor ausgabeFlaeche(0xA6, 0xCA, 0xF0);
// These are the colours of an acceptance point. akzeptanzFlaeche is also the green that the design
// case expects on every main-window panel.
const QColor akzeptanzTastatur(0x62, 0xC3, 0x70);
const QColor akzeptanzFlaeche(0xC0, 0xDC, 0xC0);

// This is the login request as the call log writes it. Each login-gated button is expected to make
// this call first.
const QString login = QStringLiteral("initialize(\"0\")");

// What a login left on the entry window, seen when the window is shown.
struct EntrySetUp {
    // The window is kept as it was passed to the modal hook, so a check can tell the desktop entry
    // window from the tablet one.
    QDialog* window = nullptr;
    QString title, caption, prompt, currency;
    QColor keypad, left;
    QList<QColor> keys;
    // These flags hold their values at the moment the window is shown. betragTyp is copied from
    // the global setting, not from the window.
    bool kommaEnabled = false;
    bool istAusgabe = false;
    bool betragTyp = false;
};

// The cast is unchecked, so this must only be given an entry window. It copies captions and
// colours while the modal hook runs, because the next login sets up the same window again. The
// eleven keys are collected as 0 to 9 and then the comma, which is the list of eleven that
// checkSetUp compares.
EntrySetUp setUpOf(QDialog& window)
{
    auto& e = static_cast<TformBasisEingabe&>(window);
    EntrySetUp s;
    s.window = &window;
    s.title = e.pnlOben->caption();
    s.caption = e.windowTitle();
    s.prompt = e.pnlBetragEingeben->caption();
    s.currency = e.pnlwaehrung->caption();
    s.keypad = e.pnlRechts->color();
    s.left = e.pnlLinks->color();
    for (platform::Panel* key : {e.pnlNull, e.pnlEins, e.pnlZwei, e.pnlDrei, e.pnlVier, e.pnlFuenf, e.pnlSechs,
                                 e.pnlSieben, e.pnlAcht, e.pnlNeun, e.pnlKomma})
        s.keys << key->color();
    s.kommaEnabled = e.pnlKomma->isEnabled();
    s.istAusgabe = e.istAusgabe;
    s.betragTyp = einstellungen_BetragTyp;
    return s;
}

// Counts the events of one type that reach an object past the application's
// own filters.
class EventCounter : public QObject {
public:
    // The filter gets no parent, so the counter must stay alive for as long as events are
    // delivered. The tests keep it on the stack around each delivery.
    EventCounter(QObject* target, int type)
        : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    // Filters installed on the application run before this one, so a count of zero means one of
    // them consumed the event. Returning false lets every event go on to its target.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    int m_type;
};

// Posts an event of the given type to a window and delivers it.
void deliver(QWidget* window, int type)
{
    // The event is posted rather than sent, as the message of a second start is. sendPostedEvents
    // then delivers the window's queued events at once, so the outcome can be checked without an
    // event loop.
    QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(type)));
    QCoreApplication::sendPostedEvents(window);
}

// Follows nextInFocusChain from first until the chain comes round to first again. It keeps the
// widgets whose focus policy includes Tab, in chain order, and the do-while checks first itself
// before stepping on.
QList<QWidget*> tabChain(QWidget* first)
{
    QList<QWidget*> chain;
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != first);
    return chain;
}

} // namespace

// init gives each case a fresh DeskWindows, and cleanup fails the case on any error that
// DeskWindows collected.
class TestHauptfenster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Closing the main window, as exitQuestion does, must not be taken as the end of the
        // application.
        QApplication::setQuitOnLastWindowClosed(false);
        platform::registerDesignFonts();
        // This is done once per run, before any case delivers or posts ActivationMessage.
        registerActivationMessage();
    }

    // Each case starts from a new DeskWindows object, whose hooks and records the case then fills.
    void init() { m_desk = std::make_unique<DeskWindows>(); }

    void cleanup()
    {
        // The errors are copied before the reset and compared after it. A failing QCOMPARE returns
        // early, so this order still tears the desk down.
        const QStringList errors = m_desk->errors;
        m_desk.reset();
        QCOMPARE(errors, QStringList());
    }

    void captionCarriesTheVersion()
    {
        // The caption must carry the same version string that the version field holds.
        QCOMPARE(formHaupt->windowTitle(), QStringLiteral("Diridavuzeru Ruve 2.62"));
        QCOMPARE(formHaupt->version, QStringLiteral("2.62"));
        QCOMPARE(formHaupt->versionsdatum, QStringLiteral("22.08.2018"));
        QVERIFY(!formHaupt->windowIcon().isNull());
    }

    void design()
    {
        formHaupt->show();
        // The height is the panels stacked below: 41 + 408 + 151 + 36 = 636, and each panel is 414
        // wide.
        QCOMPARE(formHaupt->size(), QSize(414, 636));

        const QColor gruen(0xC0, 0xDC, 0xC0);
        const std::pair<platform::Panel*, QRect> panels[] = {
            {formHaupt->pnlOben, QRect(0, 0, 414, 41)},
            {formHaupt->pnlBasis, QRect(0, 41, 414, 408)},
            {formHaupt->pnlUntenMenu, QRect(0, 449, 414, 151)},
            {formHaupt->pnlUnten, QRect(0, 600, 414, 36)},
            {formHaupt->pnlTolvaLogo, QRect(3, 3, 408, 89)},
        };
        // Every panel, the logo panel included, must have its exact place inside its parent and
        // the same green.
        for (const auto& [panel, rect] : panels) {
            QCOMPARE(panel->geometry(), rect);
            QCOMPARE(panel->color(), gruen);
        }
        QCOMPARE(formHaupt->imgTolvaLogo->geometry(), QRect(3, 3, 402, 83));
        QVERIFY(!formHaupt->imgTolvaLogo->picture().isNull());
        QCOMPARE(formHaupt->imgTolvaLogo->picture().size(), QSize(101, 83)); // drawn at the size it is shown

        // The two big buttons stack below the logo in pnlBasis, 3 px margins.
        QCOMPARE(formHaupt->btnAnmelden->parentWidget(), formHaupt->pnlBasis);
        // The second button starts at 98 + 151 + 6 = 255. 255 + 151 = 406 then leaves 2 px at the
        // bottom of the 408-high pnlBasis.
        QCOMPARE(formHaupt->btnAnmelden->geometry(), QRect(3, 98, 408, 151));
        QCOMPARE(formHaupt->btnTagesberichtDrucken->parentWidget(), formHaupt->pnlBasis);
        QCOMPARE(formHaupt->btnTagesberichtDrucken->geometry(), QRect(3, 255, 408, 151));

        // fontPixels is only checked for buttons that have a caption. The caption-less cancel
        // button must show its glyph alone.
        struct Button {
            platform::BitmapButton* button;
            QString caption;
            int fontPixels;
        };
        const Button buttons[] = {
            {formHaupt->btnAnmelden, QStringLiteral("Anmelden"), 27},
            {formHaupt->btnTagesberichtDrucken, QStringLiteral("Tagesbericht drucken"), 27},
            {formHaupt->btnKonfigNeu, QStringLiteral("Konfiguration"), 20},
            {formHaupt->btnEinstellungsDialog, QStringLiteral("Arbeitsweise"), 20},
            {formHaupt->btnAbbrechen, QString(), 20},
        };
        for (const Button& b : buttons) {
            QCOMPARE(b.button->text(), b.caption);
            QCOMPARE(b.button->glyph().size(), QSize(48, 48));
            // An empty caption calls for GlyphOnly; every other button puts its glyph above the
            // caption.
            QCOMPARE(b.button->glyphPlacement(), b.caption.isEmpty() ? platform::BitmapButton::GlyphOnly
                                                                     : platform::BitmapButton::GlyphBelowCaption);
            if (!b.caption.isEmpty())
                QCOMPARE(b.button->font().pixelSize(), b.fontPixels);
        }

        QCOMPARE(formHaupt->btnEinstellungsDialog->cursor().shape(), Qt::PointingHandCursor);
        // The tab order is not the row's left-to-right order. After the cancel button comes the
        // right-hand btnEinstellungsDialog, then the middle btnKonfigNeu.
        QCOMPARE(tabChain(formHaupt->btnAnmelden),
                 (QList<QWidget*>{formHaupt->btnAnmelden, formHaupt->btnTagesberichtDrucken, formHaupt->btnAbbrechen,
                                  formHaupt->btnEinstellungsDialog, formHaupt->btnKonfigNeu}));
    }

    // In every row each left is the previous left plus one button and one gap. For 256 that is 3 +
    // 82 + 2 = 87 and 87 + 82 + 2 = 171.
    void bottomRowFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<int>("buttonWidth");
        QTest::newRow("design 414") << 414 << QList<int>{3, 140, 277} << 133;
        QTest::newRow("widened to 944") << 944 << QList<int>{3, 318, 633} << 306;
        QTest::newRow("narrowed to 256") << 256 << QList<int>{3, 87, 171} << 82;
    }

    void bottomRowFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, lefts);
        QFETCH(int, buttonWidth);

        formHaupt->show();
        formHaupt->resize(width, formHaupt->height());
        QCOMPARE(formHaupt->pnlUntenMenu->width(), width);
        // The expected places come from bottomRow itself, so this case checks that the window
        // applies it on resize. tst_mainlayout checks the arithmetic.
        const BottomRow row = bottomRow(width);
        QCOMPARE(row.buttonWidth, buttonWidth);
        QCOMPARE((QList<int>{row.leftAbbrechen, row.leftKonfigNeu, row.leftEinstellungsDialog}), lefts);

        const QWidget* order[] = {formHaupt->btnAbbrechen, formHaupt->btnKonfigNeu, formHaupt->btnEinstellungsDialog};
        // Every button of the row sits 3 px below the top of pnlUntenMenu and is 145 high,
        // whatever the width.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(order[i]->geometry(), QRect(lefts[i], 3, buttonWidth, 145));
        // The panels above follow the width too.
        QCOMPARE(formHaupt->pnlOben->width(), width);
        // The big buttons keep a 3 px margin on each side, so a width of 414 gives 408.
        QCOMPARE(formHaupt->btnAnmelden->width(), width - 6);
    }

    // The tablet layout sets the outer geometry from the work area; the
    // first showing then centres the window, which differs by a pixel where
    // the layout rounds a half up; every later change of size puts the
    // layout's place back.
    void tabletGeometry_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("firstShowing");
        QTest::addColumn<QRect>("afterResize");
        // Here (1920 − 960) / 2 = 480 and (1040 − 652) / 2 = 194 are whole numbers, so the
        // centring and the layout agree.
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(480, 194, 960, 652) << QRect(480, 194, 960, 652);
        // (1366 − 683) / 2 = 341.5: the first showing cuts it to 341 and the layout rounds it to
        // 342. (768 − 652) / 2 = 58 needs no rounding.
        QTest::newRow("1366 wide: centred 341, laid out 342")
            << QRect(0, 0, 1366, 768) << QRect(341, 58, 683, 652) << QRect(342, 58, 683, 652);
    }

    void tabletGeometry()
    {
        QFETCH(QRect, workArea);
        QFETCH(QRect, firstShowing);
        QFETCH(QRect, afterResize);

        // Mode 1 selects the tablet layout. The same value makes the login open the tablet entry
        // window in entryWindowByLayout.
        einstellungen_aufloesungModus = 1;
        DeskWindows::setWorkArea(workArea);
        formHaupt->show();
        QCOMPARE(formHaupt->frameGeometry(), firstShowing);

        formHaupt->resize(500, 400); // the user's resize is answered by the layout's size
        QCOMPARE(formHaupt->frameGeometry(), afterResize);
    }

    // Closing the entry window shows the main window again, and that showing
    // lays it out again: a window the user moved goes back to its place.
    void tabletMainWindowLaidOutAgainAfterTheEntryWindow()
    {
        // No work area is set in this case, yet the expected place equals the 1920 × 1040 row of
        // tabletGeometry.
        einstellungen_aufloesungModus = 1;
        formHaupt->show();
        // The window is moved away from the layout's place, so the final check can see that place
        // being set again.
        formHaupt->move(10, 20);
        // The hook shows the entry window and rejects it, as a cashier closing it would, then
        // reports Rejected to the caller.
        m_desk->onModal = [](QDialog& window) {
            window.show();
            window.reject();
            return int(QDialog::Rejected);
        };
        formHaupt->btnAnmelden->click();
        // One modal window shows that the login passed with the default library answers.
        QCOMPARE(m_desk->modalWindows.size(), 1);
        QVERIFY(formHaupt->isVisible());
        QCOMPARE(formHaupt->frameGeometry(), QRect(480, 194, 960, 652));
    }

    void loginGate_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("passes");
        // Results pass strictly above 99200000, and the rows bracket that bound and both ends of
        // the signed range. Read as unsigned, -2147483648 would lie above the bound, so its row
        // checks that the comparison is signed.
        QTest::newRow("99200000 refused") << "99200000" << false;
        QTest::newRow("99200001 passes") << "99200001" << true;
        QTest::newRow("highest value passes") << "2147483647" << true;
        QTest::newRow("negative refused") << "-5" << false;
        QTest::newRow("highest bit set refused") << "-2147483648" << false;
        QTest::newRow("zero refused") << "0" << false;
    }

    void loginGate()
    {
        QFETCH(QString, result);
        QFETCH(bool, passes);

        // Sets the library's answer to initialize("0") for this row only.
        m_desk->writeLibrary(QStringLiteral("initialize.0 = %1\n").arg(result));
        formHaupt->show();
        formHaupt->btnAnmelden->click();
        QCOMPARE(m_desk->modalWindows.size(), passes ? 1 : 0);
        QCOMPARE(m_desk->calls().first(), login);
        // A refused login makes no further library call, so neither the point type nor the name is
        // asked for.
        if (!passes)
            QCOMPARE(m_desk->calls().size(), 1);
        QVERIFY(formHaupt->isVisible());

        // "Tagesbericht drucken" asks the same gate.
        m_desk->clearCalls();
        // Both records are cleared so that the second button's calls and windows are counted on
        // their own.
        m_desk->modalWindows.clear();
        formHaupt->btnTagesberichtDrucken->click();
        QCOMPARE(m_desk->calls().first(), login);
        if (!passes) {
            QCOMPARE(m_desk->calls().size(), 1);
            QCOMPARE(m_desk->modalWindows.size(), 0);
        }
    }

    void loginAsksTheLibraryInOrder()
    {
        formHaupt->btnAnmelden->click();
        // After the gate call, a passing login asks for the point type, then the user's name, then
        // the currency.
        QCOMPARE(m_desk->calls(), (QStringList{login, QStringLiteral("getinfo(\"istausgabe\", \"\")"),
                                               QStringLiteral("getinfo(\"user\", \"NName\")"),
                                               QStringLiteral("getinfo(\"waehrung\", \"egal\")")}));
    }

    // An issuing point and then an acceptance point in one run: each login
    // sets its own texts and colours over what the one before left, and the
    // whole-unit mode of the issuing point stays.
    void issuingThenAcceptanceLogin()
    {
        // Holds one entry per showing, in order. The desktop entry window is shown once for each
        // login.
        QList<EntrySetUp> shown;
        m_desk->onModal = [&shown](QDialog& window) {
            shown << setUpOf(window);
            return int(QDialog::Rejected);
        };
        // Cent mode is switched on before the first login, so shown[0] can show the issuing login
        // turning it off.
        einstellungen_BetragTyp = true;
        formEingabeDesktop->ensurePolished(); // its controls are built then
        // The comma key is disabled beforehand, so shown[1] can show the acceptance login enabling
        // it again.
        formEingabeDesktop->pnlKomma->setEnabled(false);

        // The library's answers are replaced between the two clicks, so each login reads its own
        // point type, name and currency.
        m_desk->writeLibrary(QStringLiteral("info.istausgabe. = JA\ninfo.user.NName = Tauschring Nord\n"
                                            "info.waehrung.egal = Nordtaler\n"));
        formHaupt->btnAnmelden->click();
        m_desk->writeLibrary(QStringLiteral("info.istausgabe. = NEIN\ninfo.user.NName = Muster-Laden\n"
                                            "info.waehrung.egal = EUR\n"));
        formHaupt->btnAnmelden->click();

        QCOMPARE(shown.size(), 2);
        checkSetUp(shown[0], true, QStringLiteral("Ausgabestelle : Tauschring Nord"),
                   QStringLiteral("Bitte Umtauschwert eingeben"), QStringLiteral("Nordtaler"));
        QVERIFY(!shown[0].betragTyp);
        checkSetUp(shown[1], false, QStringLiteral("Akzeptanzstelle : Muster-Laden"),
                   QStringLiteral("Bitte Betrag eingeben"), QStringLiteral("EUR"));
        QVERIFY(shown[1].kommaEnabled);
        QVERIFY(!shown[1].betragTyp); // not set back by the acceptance login
    }

    // Only the exact answer "JA" makes an issuing point; the name is taken as
    // the library gives it.
    void pointTypeAndTitle_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("ausgabe");
        QTest::addColumn<QString>("title");

        // Most rows share this name answer, so only the point-type answer varies between them.
        const QString name = QStringLiteral("info.user.NName = Laden\n");
        // The stand-in library drops plain blanks around a value; a no-break
        // space is a blank that trimming drops all the same.
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("JA") << "info.istausgabe. = JA\n" + name << true << "Ausgabestelle : Laden";
        QTest::newRow("ja") << "info.istausgabe. = ja\n" + name << false << "Akzeptanzstelle : Laden";
        QTest::newRow("Ja") << "info.istausgabe. = Ja\n" + name << false << "Akzeptanzstelle : Laden";
        QTest::newRow("blank before") << "info.istausgabe. = " + nbsp + "JA\n" + name << false
                                      << "Akzeptanzstelle : Laden";
        QTest::newRow("blank after") << "info.istausgabe. = JA" + nbsp + "\n" + name << false
                                     << "Akzeptanzstelle : Laden";
        QTest::newRow("NEIN") << "info.istausgabe. = NEIN\n" + name << false << "Akzeptanzstelle : Laden";
        QTest::newRow("empty answer") << "info.istausgabe. =\n" + name << false << "Akzeptanzstelle : Laden";
        QTest::newRow("issuing, empty name") << QStringLiteral("info.istausgabe. = JA\ninfo.user.NName =\n") << true
                                             << "Ausgabestelle : ";
        // This row has no istausgabe answer at all, and a name answered as (null) appears in the
        // title as empty.
        QTest::newRow("acceptance, null name") << QStringLiteral("info.user.NName = (null)\n") << false
                                               << "Akzeptanzstelle : ";
    }

    void pointTypeAndTitle()
    {
        QFETCH(QString, config);
        QFETCH(bool, ausgabe);
        QFETCH(QString, title);

        EntrySetUp shown;
        m_desk->onModal = [&shown](QDialog& window) {
            shown = setUpOf(window);
            return int(QDialog::Rejected);
        };
        m_desk->writeLibrary(config);
        formHaupt->btnAnmelden->click();
        // Title and window caption carry the same text, and the keypad colour follows the point
        // type.
        QCOMPARE(shown.istAusgabe, ausgabe);
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.caption, title);
        QCOMPARE(shown.keypad, ausgabe ? ausgabeTastatur : akzeptanzTastatur);
    }

    void entryWindowByLayout_data()
    {
        QTest::addColumn<int>("aufloesungModus");
        QTest::addColumn<bool>("tablet");
        QTest::newRow("0 desktop") << 0 << false;
        QTest::newRow("1 tablet") << 1 << true;
        QTest::newRow("2 desktop") << 2 << false;
    }

    void entryWindowByLayout()
    {
        QFETCH(int, aufloesungModus);
        QFETCH(bool, tablet);
        einstellungen_aufloesungModus = aufloesungModus;
        formHaupt->btnAnmelden->click();
        // Of the three rows, only mode 1 opens the tablet window; 0 and 2 both open the desktop
        // one.
        QDialog* expected = tablet ? static_cast<QDialog*>(formEingabeTablet) : formEingabeDesktop;
        QCOMPARE(m_desk->modalWindows, QList<QDialog*>{expected});
    }

    void konfigurationOnlyCallsTheLibrary_data()
    {
        QTest::addColumn<QString>("result");
        QTest::newRow("0") << "0";
        QTest::newRow("would pass the login gate") << "99200001";
        QTest::newRow("negative") << "-1";
    }

    void konfigurationOnlyCallsTheLibrary()
    {
        QFETCH(QString, result);
        // initialize("-1") is answered with the row's value. Whatever that value is, the button
        // opens no window and moves nothing.
        m_desk->writeLibrary(QStringLiteral("initialize.-1 = %1\n").arg(result));
        formHaupt->show();
        // The geometry is kept to check that the button does not lay the main window out again.
        const QRect before = formHaupt->geometry();
        formHaupt->btnKonfigNeu->click();
        QCOMPARE(m_desk->calls(), QStringList{QStringLiteral("initialize(\"-1\")")});
        QVERIFY(m_desk->modalWindows.isEmpty());
        QVERIFY(formHaupt->isVisible());
        QCOMPARE(formHaupt->geometry(), before);
    }

    // Whenever the main window closes: the question when the settings ask
    // for it, the daily-report window on Yes, the day list freed whatever the
    // answer, the program's end signalled, and the library left alone.
    void exitQuestion_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("byButton");
        QTest::newRow("no question, close box") << false << false << false;
        QTest::newRow("no question, close button") << false << false << true;
        QTest::newRow("question, No") << true << false << true;
        QTest::newRow("question, Yes") << true << true << false;
    }

    void exitQuestion()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, answerYes);
        QFETCH(bool, byButton);

        // The question is asked only when this setting is on; answerYes is the answer DeskWindows
        // gives to it.
        einstellungen_TagestransaktionenDialog = dialog;
        m_desk->answerYes = answerYes;
        formHaupt->show();
        // The day list exists while the main window is open, and every way of closing must free
        // it.
        QVERIFY(transaktionFile);
        // hauptFormClosed must fire exactly once, whether the window is closed by the close box or
        // by btnAbbrechen.
        QSignalSpy closed(formHaupt, &TformHaupt::hauptFormClosed);

        if (byButton)
            formHaupt->btnAbbrechen->click();
        else
            formHaupt->close();

        const QStringList asked{QStringLiteral("Wollen Sie die Tagestransaktionen von heute ausdrucken?")};
        QCOMPARE(m_desk->questions, dialog ? asked : QStringList());
        QVERIFY(!transaktionFile);
        QVERIFY(!formHaupt->isVisible());
        QCOMPARE(closed.count(), 1);
        const QList<QDialog*> shown{formTagesberichtDrucken};
        // The daily-report window opens only when the question was asked and answered Yes.
        QCOMPARE(m_desk->modalWindows, dialog && answerYes ? shown : QList<QDialog*>());
        // Closing the main window makes no library call.
        QCOMPARE(m_desk->calls(), QStringList());
    }

    // A second start posts the activation message to every top-level window:
    // the main window comes back from minimised and takes the message, which
    // goes no further; other messages pass.
    void activationMessageRestoresTheMainWindow()
    {
        formHaupt->show();
        formHaupt->setWindowState(Qt::WindowMinimized);
        QVERIFY(formHaupt->isMinimized());

        QWidget other;
        other.show();
        // The counter sits on another top-level window, not on the main one. A message delivered
        // to any top-level window still restores the main window.
        EventCounter activation(&other, ActivationMessage);
        deliver(&other, ActivationMessage);
        // Zero means an application-level filter took the message before the window's own filters
        // saw it.
        QCOMPARE(activation.count, 0);
        QVERIFY(!formHaupt->isMinimized());
        QVERIFY(formHaupt->isVisible());

        // A freshly registered type must reach the window, which shows that the filter takes only
        // the activation message.
        const int otherType = QEvent::registerEventType();
        EventCounter others(&other, otherType);
        deliver(&other, otherType);
        QCOMPARE(others.count, 1);
    }

    // The entry window hides the main window: restoring the program brings
    // the minimised entry window back and leaves the main window hidden.
    void activationMessageWhileTheEntryWindowIsOpen()
    {
        int reachedEntryWindow = -1;
        bool mainVisible = true;
        bool entryMinimised = true;
        // Everything is measured inside the hook, while the entry window is open and the main
        // window is hidden.
        m_desk->onModal = [&](QDialog& window) {
            window.show();
            window.setWindowState(Qt::WindowMinimized);
            EventCounter activation(&window, ActivationMessage);
            // Posts to every top-level window. sendPostedEvents without a receiver then delivers
            // all of these messages.
            postActivationMessage();
            QCoreApplication::sendPostedEvents();
            reachedEntryWindow = activation.count;
            mainVisible = formHaupt->isVisible();
            entryMinimised = window.isMinimized();
            window.reject();
            return int(QDialog::Rejected);
        };
        formHaupt->show();
        formHaupt->btnAnmelden->click();
        QCOMPARE(reachedEntryWindow, 0);
        QVERIFY(!mainVisible);
        QVERIFY(!entryMinimised);
    }

    void payReturnsPay2Unchanged()
    {
        // Successive pay2 calls return 10, 9 and 11 in turn, and _pay must hand each one back
        // untouched.
        m_desk->writeLibrary(QStringLiteral("pay2.results = 10, 9, 11\n"));
        QCOMPARE(formHaupt->_pay(0, 1, QStringLiteral("0"), QStringLiteral("Ziel"), QStringLiteral("12,5"),
                                 QStringLiteral("Einkauf"), QStringLiteral("1234")),
                 10);
        // A first argument of 7 does not stop the call; the second argument of 2 does, in
        // payOfAnotherKindCallsNothing.
        QCOMPARE(formHaupt->_pay(7, 1, QStringLiteral("0"), QString(), QStringLiteral("3"), QString(), QString()), 9);
        QCOMPARE(formHaupt->_pay(0, 1, QStringLiteral("4711"), QString(), QStringLiteral("0,01"),
                                 QStringLiteral("Spende \"Nord\""), QString()),
                 11);
        // pay2 receives only the third, fifth and sixth arguments of _pay. Quotes in the text
        // appear escaped in the log.
        QCOMPARE(m_desk->calls(), (QStringList{
                                      QStringLiteral("pay2(\"0\", \"12,5\", \"Einkauf\")"),
                                      QStringLiteral("pay2(\"0\", \"3\", \"\")"), // empty, never null
                                      QStringLiteral("pay2(\"4711\", \"0,01\", \"Spende \\\"Nord\\\"\")"),
                                  }));
    }

    void payOfAnotherKindCallsNothing()
    {
        // With a second argument of 2, no library call is made, not even pay2.
        formHaupt->_pay(0, 2, QStringLiteral("0"), QString(), QStringLiteral("1"), QString(), QString());
        QCOMPARE(m_desk->calls(), QStringList());
    }

private:
    // The desktop entry window set up for one point type: its texts, and the
    // point's colours on the keypad area, the left panel and every key.
    static void checkSetUp(const EntrySetUp& s, bool ausgabe, const QString& title, const QString& prompt,
                           const QString& currency)
    {
        // The left panel and all eleven keys share the point's area colour; only the keypad area
        // has its own colour.
        const QColor flaeche = ausgabe ? ausgabeFlaeche : akzeptanzFlaeche;
        QCOMPARE(s.window, formEingabeDesktop);
        QCOMPARE(s.istAusgabe, ausgabe);
        QCOMPARE(s.title, title);
        QCOMPARE(s.caption, title);
        QCOMPARE(s.prompt, prompt);
        QCOMPARE(s.currency, currency);
        QCOMPARE(s.keypad, ausgabe ? ausgabeTastatur : akzeptanzTastatur);
        QCOMPARE(s.left, flaeche);
        QCOMPARE(s.keys, QList<QColor>(11, flaeche));
    }

    // The desk is owned for one case: created in init and destroyed in cleanup before its errors
    // are compared.
    std::unique_ptr<DeskWindows> m_desk;
};

QTEST_MAIN(TestHauptfenster)
#include "tst_hauptfenster.moc"
