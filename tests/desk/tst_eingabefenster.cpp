// The entry window as a window: its design in both variants, the layout it
// applies when shown and resized, the main window hidden while it is open,
// and the amount entry driven by real key and mouse events.
#include "DeskWindows.h"

#include "desk/EntryLayout.h"
#include "platform/BitmapButton.h"
#include "platform/EntryField.h"
#include "platform/Fonts.h"
#include "platform/Panel.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>

#include <memory>

namespace {

// Colour that a pressed keypad key shows, whatever mouse button presses it; keyColours expects it
// on both the 7 and the comma key.
const QColor gedrueckt(0xFF, 0x80, 0x80);
// Left panel colour, and the colour a released key takes, after a login at an issuing point.
const QColor ausgabeFlaeche(0xA6, 0xCA, 0xF0);
// Left panel and key colour at an acceptance point, which is also the design colour of every key.
const QColor akzeptanzFlaeche(0xC0, 0xDC, 0xC0);
// Currency text that init writes into the library, so the sum lines built by summe end with it.
const QString waehrung = QStringLiteral("Taler");

// Eleven keypad panels in caption order 0 to 9, then the comma; design pairs this order index by
// index with the string "0123456789,".
QList<platform::Panel*> keysOf(const TformBasisEingabe* w)
{
    return {w->pnlNull, w->pnlEins, w->pnlZwei, w->pnlDrei, w->pnlVier, w->pnlFuenf,
            w->pnlSechs, w->pnlSieben, w->pnlAcht, w->pnlNeun, w->pnlKomma};
}

// Linear search returning the first key whose caption matches, or null when none does, so keypad
// strings in entry_data may hold only digits and the comma.
platform::Panel* keyWithCaption(const TformBasisEingabe* w, QChar caption)
{
    for (platform::Panel* key : keysOf(w)) {
        if (key->caption() == caption)
            return key;
    }
    return nullptr;
}

// The entry window of a variant, its controls built (when first polished).
TformBasisEingabe* variant(bool tablet)
{
    // The cast gives both branches of the conditional the same base type.
    TformBasisEingabe* w = tablet ? static_cast<TformBasisEingabe*>(formEingabeTablet) : formEingabeDesktop;
    // Polishing is asked for here because several tests read controls or set focus before the
    // window is ever shown.
    w->ensurePolished();
    return w;
}

int titleHeightOf(const TformBasisEingabe* w)
{
    // The two title bar heights the design checks: design_data expects 41 for the desktop and 50
    // for the tablet, and every keypad rectangle in layoutApplied_data starts at that y.
    return w == formEingabeTablet ? 50 : 41;
}

// The currency caption's width in a font, measured as on an off-screen bitmap.
int textWidth(const QFont& font, const QString& text)
{
    // A 1 x 1 image serves as paint device, so the metrics follow the image's resolution and not
    // whichever screen the test runs on; checkLayout measures the same way.
    const QImage device(1, 1, QImage::Format_ARGB32);
    return QFontMetrics(font, &device).horizontalAdvance(text);
}

// The layout the window should have at its current client size.
EntryLayout expectedLayout(const TformBasisEingabe* w)
{
    // Feeds the client size, the variant's title height and the currency font's current point size
    // to the layout function; the lambda measures the currency caption at any size it is handed,
    // on a copy of the font, so the widget's own font stays untouched.
    return layoutEntryWindow(w->size(), titleHeightOf(w), FontSize::points(w->pnlwaehrung->font().pointSize()),
                             [w](const FontSize& size) {
                                 QFont font = w->pnlwaehrung->font();
                                 font.setPointSize(size.value);
                                 return textWidth(font, w->pnlwaehrung->caption());
                             });
}

QString summe(const QString& amount)
{
    // Builds the sum line the window shows, e.g. summe("12,34") gives "Summe: 12,34 Taler";
    // summe("") gives two blanks around nothing, which differs from the "Summe: -" an untouched or
    // cleared entry shows.
    return QStringLiteral("Summe: ") + amount + QLatin1Char(' ') + waehrung;
}

} // namespace

class TestEingabefenster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Several tests close the last visible window (Escape, close box, cancel), which must not
        // make the application quit between test functions.
        QApplication::setQuitOnLastWindowClosed(false);
        // Done once, before any window is built, because every font and width check below measures
        // with the fonts available at that moment.
        platform::registerDesignFonts();
    }

    void init()
    {
        // A fresh DeskWindows for each test function and each data row, so onModal, the library,
        // the call log and errors never leak from one case to the next.
        m_desk = std::make_unique<DeskWindows>();
        // Every login in a test reads this currency unless the test writes another library line
        // first.
        m_desk->writeLibrary(QStringLiteral("info.waehrung.egal = %1\n").arg(waehrung));
    }

    void cleanup()
    {
        // Copied before the reset because the object holding the list is destroyed by it;
        // comparing last lets the teardown happen even when the comparison fails and returns.
        const QStringList errors = m_desk->errors;
        m_desk.reset();
        QCOMPARE(errors, QStringList());
    }

    void design_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<int>("titleHeight");
        QTest::addColumn<int>("titlePixels");
        // The desktop caption is the window's object name, and its title font is 16 pixels,
        // against 27 on the tablet.
        QTest::newRow("desktop") << false << "formEingabeDesktop" << QSize(678, 486) << 41 << 16;
        QTest::newRow("tablet") << true << "Diridavuzeru Ruve" << QSize(1248, 720) << 50 << 27;
    }

    void design()
    {
        QFETCH(bool, tablet);
        QFETCH(QString, caption);
        QFETCH(QSize, clientSize);
        QFETCH(int, titleHeight);
        QFETCH(int, titlePixels);

        // Only polished here, so the first checks see the window as designed, before any showing
        // lays it out.
        TformBasisEingabe* w = variant(tablet);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->size(), clientSize);
        // Only the tablet variant is frameless.
        QCOMPARE(bool(w->windowFlags() & Qt::FramelessWindowHint), tablet);

        // With the work area equal to the design client size, the tablet keeps that size when
        // shown, so the same size check after showing holds for both rows.
        DeskWindows::setWorkArea(QRect(QPoint(0, 0), clientSize)); // the tablet takes the work area
        w->show();
        QCOMPARE(w->size(), clientSize);
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x21));

        // The title bar spans the full client width at the row's height, e.g. 678 x 41 on the
        // desktop.
        QCOMPARE(w->pnlOben->geometry(), QRect(0, 0, clientSize.width(), titleHeight));
        QCOMPARE(w->pnlOben->caption(), QStringLiteral("pnlOben"));
        QCOMPARE(w->pnlOben->color(), QColor(0x05, 0x63, 0xAD));
        QCOMPARE(w->pnlOben->textColor(), QColor(Qt::white));
        QCOMPARE(w->pnlOben->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(w->pnlOben->font().pixelSize(), titlePixels);
        QVERIFY(w->pnlOben->font().bold());
        QCOMPARE(w->pnlOben->alignment(), Qt::AlignCenter);

        QCOMPARE(w->pnlRechts->color(), QColor(0x62, 0xC3, 0x70));
        QCOMPARE(w->pnlLinks->color(), akzeptanzFlaeche);
        const QString captions = QStringLiteral("0123456789,");
        const QList<platform::Panel*> keys = keysOf(w);
        // Captions and the key list share one order, so key i must carry character i of the
        // caption string.
        for (int i = 0; i < keys.size(); ++i) {
            platform::Panel* key = keys[i];
            QCOMPARE(key->caption(), QString(captions[i]));
            QCOMPARE(key->parentWidget(), w->pnlRechts);
            QCOMPARE(key->color(), akzeptanzFlaeche);
            QCOMPARE(key->bevelWidth(), 1);
            QCOMPARE(key->focusPolicy(), Qt::NoFocus);
            QVERIFY(key->font().bold());
            // The comma key alone uses a 48 pixel font; the ten digit keys use 32.
            QCOMPARE(key->font().pixelSize(), key == w->pnlKomma ? 48 : 32);
        }
        QVERIFY(w->pnlKomma->isEnabled());

        QCOMPARE(w->pnlBetragEingeben->caption(), QStringLiteral("Bitte Betrag eingeben"));
        QCOMPARE(w->pnlBetragEingeben->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(w->pnlBetragEingeben->isTransparent());
        QVERIFY(!w->pnlBetragEingeben->font().bold());
        // The currency caption stays empty until a login fills it; layoutApplied sets it by hand
        // instead.
        QVERIFY(w->pnlwaehrung->caption().isEmpty());
        QVERIFY(w->pnlwaehrung->isTransparent());
        QVERIFY(!w->pnlwaehrung->font().bold());
        // "Summe: -" is the sum line for an empty entry before any typing.
        QCOMPARE(w->pnlGeldVorschau->caption(), QStringLiteral("Summe: -"));
        QVERIFY(w->pnlGeldVorschau->isTransparent());
        QVERIFY(w->pnlGeldVorschau->font().bold());
        QVERIFY(!w->edtBezahlen->hasFrame());
        QVERIFY(w->edtBezahlen->font().bold());
        QCOMPARE(w->edtBezahlen->palette().color(QPalette::Base), QColor(Qt::white));

        // Both image buttons show only a 64 x 64 glyph and no text.
        for (platform::BitmapButton* b : {w->btnAbbrechen, w->btnbezahlen}) {
            QVERIFY(b->text().isEmpty());
            QCOMPARE(b->glyph().size(), QSize(64, 64));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(w->btnBonAusdrucken->text(), QStringLiteral("Letzten Bon ausdrucken"));
        // The reprint button starts disabled and wraps its two-word-plus text.
        QVERIFY(!w->btnBonAusdrucken->isEnabled());
        QVERIFY(w->btnBonAusdrucken->wordWrap());
        QCOMPARE(w->btnBonAusdrucken->cursor().shape(), Qt::PointingHandCursor);
        // A freshly built window is at an acceptance point, not an issuing one.
        QVERIFY(!w->istAusgabe);
    }

    // Showing lays the window out for its client size, and so does every
    // change of size; the literal keypad area anchors the client size and the
    // title bar's height.
    void layoutApplied_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<QRect>("workArea");
        // An invalid QSize means the window is checked at the size it got from showing.
        QTest::addColumn<QSize>("resizeTo"); // invalid: as shown
        QTest::addColumn<QRect>("keypadArea");

        const QRect standard = DeskWindows::standardWorkArea;
        // Desktop at its 678 x 486 design size: the keypad takes the right half, x = 678 / 2 =
        // 339, width 339, from y 41 down to 486, so height 445.
        QTest::newRow("desktop design") << false << standard << QSize() << QRect(339, 41, 339, 445);
        // At 900 x 600 the split moves with the width: x and width 450, height 600 - 41 = 559.
        QTest::newRow("desktop resized") << false << standard << QSize(900, 600) << QRect(450, 41, 450, 559);
        // At an odd width of 679 the keypad still starts at 339 and takes the extra pixel, width
        // 340.
        QTest::newRow("desktop odd width") << false << standard << QSize(679, 486) << QRect(339, 41, 340, 445);
        // The tablet in a 1248 x 720 work area: half of 1248 is 624, height 720 - 50 = 670.
        QTest::newRow("tablet design") << true << QRect(0, 0, 1248, 720) << QSize() << QRect(624, 50, 624, 670);
        // A 1024 x 728 work area makes the tablet 1024 x 728 on showing: keypad at 512, height 728
        // - 50 = 678.
        QTest::newRow("tablet 1024x728") << true << QRect(0, 0, 1024, 728) << QSize() << QRect(512, 50, 512, 678);
        // Same rectangle when the tablet is shown in the standard work area and then resized to
        // 1024 x 728, so a resize lays it out just as a showing does.
        QTest::newRow("tablet resized") << true << standard << QSize(1024, 728) << QRect(512, 50, 512, 678);
    }

    void layoutApplied()
    {
        QFETCH(bool, tablet);
        QFETCH(QRect, workArea);
        QFETCH(QSize, resizeTo);
        QFETCH(QRect, keypadArea);

        TformBasisEingabe* w = variant(tablet);
        DeskWindows::setWorkArea(workArea);
        // No login runs here, so the currency gets a caption by hand and checkLayout has a real
        // width to measure.
        w->pnlwaehrung->setCaption(waehrung);
        w->show();
        if (resizeTo.isValid())
            w->resize(resizeTo);

        QCOMPARE(w->pnlRechts->geometry(), keypadArea);
        checkLayout(w);
    }

    // The layout runs at every showing, also without a change of size: a new
    // currency text from the next login gets its width.
    void layoutRunsAgainAtTheNextShowing()
    {
        // One entry per showing: the width the window gave the currency panel and the width
        // measured from its caption and font.
        QList<int> widths, measured;
        // The modal seam hands each modally run window to this lambda; it shows, records, checks
        // and rejects it, and its return value stands for the dialog's result.
        m_desk->onModal = [&](QDialog& window) {
            auto* w = static_cast<TformBasisEingabe*>(&window);
            window.show();
            widths << w->pnlwaehrung->width();
            measured << textWidth(w->pnlwaehrung->font(), w->pnlwaehrung->caption());
            checkLayout(w);
            window.reject();
            return int(QDialog::Rejected);
        };
        // A short currency for the first login and a longer one for the second, on the same
        // window, so a width that is merely kept from the first showing would fail the comparison.
        m_desk->writeLibrary(QStringLiteral("info.waehrung.egal = EUR\n"));
        formHaupt->btnAnmelden->click();
        m_desk->writeLibrary(QStringLiteral("info.waehrung.egal = Regionaltaler\n"));
        formHaupt->btnAnmelden->click();
        // Each of the two login clicks must have opened the entry window once.
        QCOMPARE(widths.size(), 2);
        QCOMPARE(widths, measured);
        QVERIFY(widths[1] > widths[0]);
    }

    // The tablet window stands at the screen's corner and takes the work
    // area's size, wherever the task bar is.
    void tabletTakesTheWorkArea_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::newRow("1280x800") << QRect(0, 0, 1280, 800);
        QTest::newRow("task bar at the top") << QRect(0, 40, 1920, 1040);
        QTest::newRow("task bar at the left") << QRect(60, 0, 1860, 1080);
    }

    void tabletTakesTheWorkArea()
    {
        QFETCH(QRect, workArea);
        // Mode 1 selects the tablet window at login, which the list of modal windows confirms.
        einstellungen_aufloesungModus = 1;
        DeskWindows::setWorkArea(workArea);
        QRect shown;
        m_desk->onModal = [&](QDialog& window) {
            window.show();
            // Frame geometry, since the frameless tablet's outer rectangle must equal the work
            // area's size.
            shown = window.frameGeometry();
            checkLayout(static_cast<TformBasisEingabe*>(&window));
            window.reject();
            return int(QDialog::Rejected);
        };
        formHaupt->btnAnmelden->click();
        QCOMPARE(m_desk->modalWindows, QList<QDialog*>{formEingabeTablet});
        // The window stands at (0, 0) even when the work area starts lower or further right, e.g.
        // a work area of (0, 40, 1920, 1040) expects (0, 0, 1920, 1040).
        QCOMPARE(shown, QRect(QPoint(0, 0), workArea.size()));
    }

    // While an entry window is open the main window is hidden; however the
    // entry window closes, the main window is back.
    void mainWindowHiddenWhileOpen_data()
    {
        QTest::addColumn<int>("aufloesungModus");
        QTest::addColumn<QString>("closing");
        // Two modes times three ways of closing give six rows, named like "tablet, close box".
        for (int modus : {0, 1}) {
            const char* variant = modus == 1 ? "tablet" : "desktop";
            for (const char* closing : {"Escape", "cancel button", "close box"})
                QTest::addRow("%s, %s", variant, closing) << modus << QString::fromLatin1(closing);
        }
    }

    void mainWindowHiddenWhileOpen()
    {
        QFETCH(int, aufloesungModus);
        QFETCH(QString, closing);
        einstellungen_aufloesungModus = aufloesungModus;
        // The main window is shown first so its hiding during the entry window's showing can be
        // seen.
        formHaupt->show();

        // Both flags start true, so if the lambda never runs both checks fail.
        bool mainVisibleWhileOpen = true;
        bool openAfterClosing = true;
        m_desk->onModal = [&](QDialog& window) {
            auto* w = static_cast<TformBasisEingabe*>(&window);
            window.show();
            mainVisibleWhileOpen = formHaupt->isVisible();
            // Escape goes to the entry field, the cancel button gets a real left click, and the
            // close box is a plain close().
            if (closing == QLatin1String("Escape"))
                QTest::keyClick(w->edtBezahlen, Qt::Key_Escape);
            else if (closing == QLatin1String("cancel button"))
                QTest::mouseClick(w->btnAbbrechen, Qt::LeftButton);
            else
                window.close();
            // Read inside the lambda, after the close but before control returns to the login
            // code.
            openAfterClosing = window.isVisible();
            // Returns whatever result the chosen way of closing left on the window.
            return window.result();
        };
        formHaupt->btnAnmelden->click();
        // Exactly one modal window: the entry window, with no message box after it.
        QCOMPARE(m_desk->modalWindows.size(), 1);
        QVERIFY(!mainVisibleWhileOpen);
        QVERIFY(!openAfterClosing);
        QVERIFY(formHaupt->isVisible());
    }

    // The desktop window is centred on the screen at every showing, also
    // after the user moved it.
    void desktopCentredAtEveryShowing()
    {
        // The work area is 1920 x 1040 but the first screen is 1920 x 1080, and the expected
        // position below centres on the full screen: an outer 700 x 500 frame would go to (610,
        // 290).
        platform::Screens::setFake(platform::ScreenLayout{QRect(0, 0, 1920, 1040), {QSize(1920, 1080), QSize(1280, 1024)}});
        TformBasisEingabe* w = formEingabeDesktop;
        for (int showing = 0; showing < 2; ++showing) {
            w->show();
            const QSize outer = w->frameGeometry().size();
            QCOMPARE(w->frameGeometry().topLeft(), QPoint((1920 - outer.width()) / 2, (1080 - outer.height()) / 2));
            // Moving the window away before closing makes the second showing prove it centres
            // again instead of keeping the user's position.
            w->move(5, 5);
            w->reject();
        }
    }

    // The entry field has the focus after showing and after a change of
    // size, also when the last use left it on a button.
    void entryFieldTakesTheFocus_data() { variants_data(); }

    void entryFieldTakesTheFocus()
    {
        QFETCH(bool, tablet);
        TformBasisEingabe* window = variant(tablet);
        // Focus is parked on the pay button before showing, so showing must move it to the entry
        // field.
        window->btnbezahlen->setFocus();
        window->show();
        QCOMPARE(window->focusWidget(), window->edtBezahlen);

        window->btnbezahlen->setFocus();
        // A 10 pixel growth each way is enough to trigger the layout that must take the focus
        // back.
        window->resize(window->size() + QSize(10, 10));
        QCOMPARE(window->focusWidget(), window->edtBezahlen);

        QTest::mouseClick(window->pnlSieben, Qt::LeftButton); // keys take no focus
        QCOMPARE(window->focusWidget(), window->edtBezahlen);
        QCOMPARE(window->edtBezahlen->text(), QStringLiteral("7"));
    }

    // Shrunk as far as it goes, the window stops at 550 x 380 outside (a
    // frameless window exactly there) with every control still in its place.
    void smallestSize_data() { variants_data(); }

    void smallestSize()
    {
        QFETCH(bool, tablet);
        TformBasisEingabe* window = variant(tablet);
        window->show();
        // A request far below the minimum; the window must stop at its floor, with the frame
        // counted outside and the client area at most that size.
        window->resize(100, 100);
        QVERIFY(window->frameGeometry().width() >= 550);
        QVERIFY(window->frameGeometry().height() >= 380);
        QVERIFY(window->width() <= 550);
        QVERIFY(window->height() <= 380);
        checkLayout(window);
        // Every child visible within the window must have a non-empty rectangle; the currency
        // panel is left out because its width is its caption's, and no caption was set here.
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isVisibleTo(window) && child != window->pnlwaehrung)
                QVERIFY2(!child->geometry().isEmpty(), qPrintable(child->objectName()));
        }
    }

    // Typed keys, pasted text and keypad taps on the shown window, at both
    // point types and in both modes: the entry text and the sum line.
    void entry_data()
    {
        QTest::addColumn<bool>("ausgabe");
        QTest::addColumn<bool>("cent");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QTestEventList>("events"); // on the entry field
        QTest::addColumn<QString>("keypad");        // captions tapped afterwards
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("open");

        // Each character of the string becomes one key click.
        auto typed = [](const QString& keys) {
            QTestEventList list;
            list.addKeyClicks(keys);
            return list;
        };
        // Nine digits first, then the extra keys; the rows show that a tenth digit is not taken.
        auto nineDigits = [&typed](std::initializer_list<Qt::Key> then) {
            QTestEventList list = typed(QStringLiteral("123456789"));
            for (Qt::Key key : then)
                list.addKeyClick(key);
            return list;
        };
        // Ctrl+V pastes the clipboard, which each row sets beforehand.
        auto paste = [] {
            QTestEventList list;
            list.addKeyClick(Qt::Key_V, Qt::ControlModifier);
            return list;
        };
        // Shift+Insert is the other paste shortcut, expected to give the same text as Ctrl+V.
        auto shiftInsert = [] {
            QTestEventList list;
            list.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
            return list;
        };
        // Empty string for rows with no clipboard text or no keypad taps.
        const QString none;

        // Acceptance point, whole units.
        QTest::newRow("1 2 , 3 4 5") << false << false << none << typed("12,345") << none << "12,34" << summe("12,34") << true;
        // A typed second comma is dropped, while the next row shows tapped keys keep both commas.
        QTest::newRow("1 , , 2 typed") << false << false << none << typed("1,,2") << none << "1,2" << summe("1,2") << true;
        QTest::newRow("1 , , 2 tapped") << false << false << none << QTestEventList() << "1,,2" << "1,,2" << summe("1,,2") << true;
        // A typed point is shown as a comma.
        QTest::newRow(". shows as ,") << false << false << none << typed("12.5") << none << "12,5" << summe("12,5") << true;
        QTest::newRow("leading comma") << false << false << none << typed(",5") << none << ",5" << summe(",5") << true;
        // Once two decimals stand, tapped 7 and comma are ignored too.
        QTest::newRow("tap after two decimals") << false << false << none << typed("12,34") << "7," << "12,34" << summe("12,34") << true;
        // The tenth digit is dropped, and the row expects neither Return to pay nor Escape to
        // close afterwards.
        QTest::newRow("nine digits, then a tenth, Enter, Escape")
            << false << false << none << nineDigits({Qt::Key_0, Qt::Key_Return, Qt::Key_Escape}) << none
            << "123456789" << summe("123456789") << true;
        QTest::newRow("nine digits, Backspace") << false << false << none << nineDigits({Qt::Key_Backspace}) << none
                                                << "12345678" << summe("12345678") << true;
        QTest::newRow("nine digits, tapped keys") << false << false << none << nineDigits({}) << "5," << "123456789"
                                                  << summe("123456789") << true;
        // Typing 5 and then two Backspaces leaves an empty entry; the second Backspace on nothing
        // must be harmless.
        QTestEventList emptied = typed("5");
        emptied.addKeyClick(Qt::Key_Backspace);
        emptied.addKeyClick(Qt::Key_Backspace);
        QTest::newRow("emptied: two blanks") << false << false << none << emptied << none << "" << summe("") << true;
        QTestEventList escape = typed("12");
        escape.addKeyClick(Qt::Key_Escape);
        // Escape closes the window and leaves the text as typed; the main window is visible again.
        QTest::newRow("Escape closes, text stays") << false << false << none << escape << none << "12" << summe("12") << false;

        // Editing past the character event.
        QTest::newRow("paste is typed") << false << false << "12.345abc" << paste() << none << "12,34" << summe("12,34") << true;
        // A paste is text: its line breaks neither pay nor its Escape closes.
        QTest::newRow("pasted line break") << false << false << "7\r\n8" << paste() << none << "78" << summe("78") << true;
        QTest::newRow("pasted line break, Shift+Insert")
            << false << false << "7\r\n8" << shiftInsert() << none << "78" << summe("78") << true;
        // The literal is split so that the hex escape \x1b cannot swallow the following 2; the
        // pasted Escape, Backspace and tab characters all disappear, leaving "1234".
        QTest::newRow("pasted Escape, Backspace, tab")
            << false << false << "1\x1b" "2\b3\t4" << paste() << none << "1234" << summe("1234") << true;
        QTestEventList del = typed("123");
        del.addKeyClick(Qt::Key_Home);
        del.addKeyClick(Qt::Key_Delete);
        // Home then Delete: the first character is not removed.
        QTest::newRow("Delete does nothing") << false << false << none << del << none << "123" << summe("123") << true;
        QTestEventList cut = typed("123");
        cut.addKeyClick(Qt::Key_Home);
        cut.addKeyClick(Qt::Key_End, Qt::ShiftModifier);
        cut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
        // Cut leaves both the entry and the clipboard's "vorher" unchanged; the clipboard is
        // compared at the end of entry.
        QTest::newRow("cut does nothing") << false << false << "vorher" << cut << none << "123" << summe("123") << true;
        // Starts from the cut events, so the 4 is typed while all three digits are still selected.
        QTestEventList overSelection = cut;
        overSelection.addKeyClicks(QStringLiteral("4"));
        QTest::newRow("typed over a selection: appended")
            << false << false << none << overSelection << none << "1234" << summe("1234") << true;
        // The caret is moved to the start before typing and before Backspace, yet the 3 is not
        // inserted there and the Backspace removes nothing from the front.
        QTestEventList atStart = typed("12");
        atStart.addKeyClick(Qt::Key_Home);
        atStart.addKeyClicks(QStringLiteral("3"));
        atStart.addKeyClick(Qt::Key_Home);
        atStart.addKeyClick(Qt::Key_Backspace);
        QTest::newRow("keys act at the end, wherever the caret")
            << false << false << none << atStart << none << "12" << summe("12") << true;

        // Acceptance point, cents.
        QTest::newRow("cents 1 2 3 4") << false << true << none << typed("1234") << none << "1234" << summe("12,34") << true;
        // Two typed commas stay in cent mode, and the sum line shows "12,,0".
        QTest::newRow("cents 1 2 , ,") << false << true << none << typed("12,,") << none << "12,," << summe("12,,0") << true;
        // "007" becomes "0,07": a leading zero stands before the comma.
        QTest::newRow("cents 0 0 7") << false << true << none << typed("007") << none << "007" << summe("0,07") << true;
        // ",5" is padded to two decimals, ",50".
        QTest::newRow("cents leading comma") << false << true << none << typed(",5") << none << ",5" << summe(",50") << true;
        // Tapped "1,,2" gives a sum line equal to the raw entry.
        QTest::newRow("cents 1 , , 2 tapped") << false << true << none << QTestEventList() << "1,,2" << "1,,2" << summe("1,,2") << true;
        QTest::newRow("cents paste") << false << true << "12.345abc" << paste() << none << "12,34" << summe("12,34") << true;
        // After nine digits a typed 0, Escape and a tapped 1 change nothing; the sum reads
        // 1234567,89.
        QTest::newRow("cents nine digits, then more") << false << true << none << nineDigits({Qt::Key_0, Qt::Key_Escape})
                                                      << "1" << "123456789" << summe("1234567,89") << true;

        // Issuing point: digits only.
        QTest::newRow("issuing 1 , 2 . 3") << true << false << none << typed("1,2.3") << none << "123" << summe("123") << true;
        // A tapped comma is ignored there as well.
        QTest::newRow("issuing comma tapped") << true << false << none << QTestEventList() << "1,2" << "12" << summe("12") << true;
        // Pasting keeps only digits and applies no two-decimal cut: "12.345abc" gives "12345".
        QTest::newRow("issuing paste") << true << false << "12.345abc" << paste() << none << "12345" << summe("12345") << true;
        QTest::newRow("issuing nine digits, Backspace") << true << false << none << nineDigits({Qt::Key_Backspace})
                                                        << none << "12345678" << summe("12345678") << true;
    }

    void entry()
    {
        QFETCH(bool, ausgabe);
        QFETCH(bool, cent);
        QFETCH(QString, clipboard);
        QFETCH(QTestEventList, events);
        QFETCH(QString, keypad);
        QFETCH(QString, text);
        QFETCH(QString, sum);
        QFETCH(bool, open);

        // Always the desktop window; the mode and point type come from the row.
        TformBasisEingabe* w = formEingabeDesktop;
        w->istAusgabe = ausgabe;
        einstellungen_BetragTyp = cent;
        // Set even when empty, so the final clipboard comparison checks that no editing key wrote
        // to it.
        QApplication::clipboard()->setText(clipboard);
        formHaupt->show();
        w->show();

        // Key events go to the entry field first, then the keypad captions are clicked in order.
        events.simulate(w->edtBezahlen);
        for (QChar caption : keypad)
            QTest::mouseClick(keyWithCaption(w, caption), Qt::LeftButton);

        QCOMPARE(w->edtBezahlen->text(), text);
        QCOMPARE(w->pnlGeldVorschau->caption(), sum);
        QCOMPARE(w->isVisible(), open);
        QCOMPARE(formHaupt->isVisible(), !open);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QVERIFY(m_desk->modalWindows.isEmpty()); // no payment, no message
        // No call of the pay function may appear, whatever the keys did.
        for (const QString& call : m_desk->calls())
            QVERIFY2(!call.startsWith(QLatin1String("pay2")), qPrintable(call));
    }

    // Escape closes the window with the entry as it is; the next login, of
    // the other point type, shows it again.
    void escapeKeepsTheEntryForTheNextLogin()
    {
        // The entry text seen at each of the two showings.
        QStringList seen;
        bool closedByEscape = false;
        m_desk->onModal = [&](QDialog& window) {
            auto* w = static_cast<TformBasisEingabe*>(&window);
            window.show();
            seen << w->edtBezahlen->text();
            // Only the first showing types and presses Escape; the second one just records.
            if (seen.size() == 1) {
                QTest::keyClicks(w->edtBezahlen, QStringLiteral("12"));
                QTest::keyClick(w->edtBezahlen, Qt::Key_Escape);
                closedByEscape = !window.isVisible();
            }
            // Rejecting again is harmless after Escape already closed the window, and ends the
            // second showing.
            window.reject();
            return int(QDialog::Rejected);
        };
        formHaupt->btnAnmelden->click();
        // The second login is at an issuing point, yet it must still show the "12" typed at the
        // first.
        m_desk->writeLibrary(QStringLiteral("info.istausgabe. = JA\n"));
        formHaupt->btnAnmelden->click();
        QVERIFY(closedByEscape);
        // A default QString for the first showing, since the entry starts empty.
        QCOMPARE(seen, (QStringList{QString(), QStringLiteral("12")}));
    }

    // The cancel button clears an entry and keeps the window open; on an
    // empty entry it closes the window.
    void cancelButton()
    {
        TformBasisEingabe* w = formEingabeDesktop;
        formHaupt->show();
        w->show();
        QTest::keyClicks(w->edtBezahlen, QStringLiteral("12"));

        // With text present the first click only clears the entry and gives the focus back to the
        // field.
        QTest::mouseClick(w->btnAbbrechen, Qt::LeftButton);
        QCOMPARE(w->edtBezahlen->text(), QString());
        QCOMPARE(w->pnlGeldVorschau->caption(), QStringLiteral("Summe: -"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->focusWidget(), w->edtBezahlen);

        // On the now empty entry the second click closes the window, and the main window returns.
        QTest::mouseClick(w->btnAbbrechen, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(formHaupt->isVisible());
        QCOMPARE(w->pnlGeldVorschau->caption(), QStringLiteral("Summe: -"));
    }

    // A pressed key lights up with any mouse button; released, it takes the
    // left panel's colour, which the login set. Only a left click adds the
    // key, and the comma adds nothing at an issuing point.
    void keyColours_data()
    {
        QTest::addColumn<bool>("ausgabe");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("text");
        // Only left clicks add text: 7 and the comma at an acceptance point, only 7 at an issuing
        // one; right and middle buttons add nothing but still colour the key.
        QTest::newRow("acceptance, left") << false << Qt::LeftButton << "7,";
        QTest::newRow("acceptance, right") << false << Qt::RightButton << "";
        QTest::newRow("acceptance, middle") << false << Qt::MiddleButton << "";
        QTest::newRow("issuing, left") << true << Qt::LeftButton << "7";
        QTest::newRow("issuing, right") << true << Qt::RightButton << "";
        QTest::newRow("issuing, middle") << true << Qt::MiddleButton << "";
    }

    void keyColours()
    {
        QFETCH(bool, ausgabe);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, text);

        QList<QColor> pressed, released;
        QColor left;
        QString entered;
        // Each of the two keys is pressed and released separately, so two pressed and two released
        // colours are collected.
        m_desk->onModal = [&](QDialog& window) {
            auto* w = static_cast<TformBasisEingabe*>(&window);
            window.show();
            for (platform::Panel* key : {w->pnlSieben, w->pnlKomma}) {
                QTest::mousePress(key, button);
                pressed << key->color();
                QTest::mouseRelease(key, button);
                released << key->color();
            }
            left = w->pnlLinks->color();
            entered = w->edtBezahlen->text();
            window.reject();
            return int(QDialog::Rejected);
        };
        // The issuing line is written before login so that login colours the left panel
        // accordingly.
        if (ausgabe)
            m_desk->writeLibrary(QStringLiteral("info.istausgabe. = JA\n"));
        formHaupt->btnAnmelden->click();

        const QColor flaeche = ausgabe ? ausgabeFlaeche : akzeptanzFlaeche;
        QCOMPARE(left, flaeche);
        QCOMPARE(pressed, QList<QColor>(2, gedrueckt));
        QCOMPARE(released, QList<QColor>(2, flaeche));
        QCOMPARE(entered, text);
    }

    // Enter pays the amount in the entry; the thank-you message goes through
    // the modal seam, and the entry is cleared for the next customer.
    void enterStartsThePayment_data()
    {
        QTest::addColumn<bool>("cent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount");
        // Whole units pay the typed text as is; cents turn "1234" into the amount "12,34".
        QTest::newRow("whole units") << false << "12,5" << "12,5";
        QTest::newRow("cents") << true << "1234" << "12,34";
    }

    void enterStartsThePayment()
    {
        QFETCH(bool, cent);
        QFETCH(QString, typed);
        QFETCH(QString, amount);

        TformBasisEingabe* w = formEingabeDesktop;
        einstellungen_BetragTyp = cent;
        // This transfer text appears as the third argument of the pay call.
        einstellungen_Ueberweisungstext = QStringLiteral("Einkauf");
        w->show();
        QTest::keyClicks(w->edtBezahlen, typed);
        // Cleared after typing, so only calls caused by Return are counted.
        m_desk->clearCalls();
        QTest::keyClick(w->edtBezahlen, Qt::Key_Return);

        // The expected call text, with the amount from the row as the second argument.
        const QString pay = QStringLiteral("pay2(\"0\", \"%1\", \"Einkauf\")").arg(amount);
        QCOMPARE(m_desk->calls().filter(QStringLiteral("pay2(")), QStringList{pay});
        // The first window run modally after paying is the thank-you dialog.
        QCOMPARE(m_desk->modalWindows.value(0), formDialog);
        QCOMPARE(w->edtBezahlen->text(), QString());
        QCOMPARE(w->pnlGeldVorschau->caption(), QStringLiteral("Summe: -"));
        // The entry window stays open for the next customer.
        QVERIFY(w->isVisible());
    }

private:
    // Shared by the tests that only vary the window variant.
    static void variants_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::newRow("desktop") << false;
        QTest::newRow("tablet") << true;
    }

    // The window's controls where the layout function puts them for its
    // current client size, and the currency text exactly as wide as its text
    // in its final font, the entry field ending before it.
    static void checkLayout(const TformBasisEingabe* w)
    {
        // Computed from the same client size, title height and font as the window used.
        const EntryLayout l = expectedLayout(w);
        const std::pair<const QWidget*, QRect> placed[] = {
            {w->pnlRechts, l.pnlRechts},   {w->pnlLinks, l.pnlLinks},
            {w->pnlSieben, l.pnlSieben},   {w->pnlAcht, l.pnlAcht},       {w->pnlNeun, l.pnlNeun},
            {w->pnlVier, l.pnlVier},       {w->pnlFuenf, l.pnlFuenf},     {w->pnlSechs, l.pnlSechs},
            {w->pnlEins, l.pnlEins},       {w->pnlZwei, l.pnlZwei},       {w->pnlDrei, l.pnlDrei},
            {w->pnlNull, l.pnlNull},       {w->pnlKomma, l.pnlKomma},
            {w->gbEingabe, l.gbEingabe},   {w->gbSumme, l.gbSumme},
            {w->btnAbbrechen, l.btnAbbrechen}, {w->btnbezahlen, l.btnbezahlen},
            {w->btnBonAusdrucken, l.btnBonAusdrucken},
            {w->pnlBetragEingeben, l.pnlBetragEingeben}, {w->pnlGeldVorschau, l.pnlGeldVorschau},
        };
        // Each control must sit exactly on the rectangle the layout function gives it.
        for (const auto& [widget, rect] : placed)
            QCOMPARE(widget->geometry(), rect);

        QCOMPARE(w->pnlBetragEingeben->font().pointSize(), l.promptPt);
        QCOMPARE(w->pnlwaehrung->font().pointSize(), l.currencyPt);
        QCOMPARE(w->pnlGeldVorschau->font().pointSize(), l.sumLinePt);
        QCOMPARE(w->btnBonAusdrucken->font().pointSize(), l.reprintPt);
        const QImage device(1, 1, QImage::Format_ARGB32);
        // The entry field's font height may differ from the cell height by at most one pixel.
        QVERIFY(qAbs(QFontMetrics(w->edtBezahlen->font(), &device).height() - l.entryFieldCellPx) <= 1);

        const int boxWidth = w->gbEingabe->width();
        const QRect currency = w->pnlwaehrung->geometry();
        // The currency panel is exactly as wide as its caption and ends 6 pixels before the group
        // box's right edge; with a 300 pixel box and 40 pixel caption it starts at 254.
        QCOMPARE(currency.width(), textWidth(w->pnlwaehrung->font(), w->pnlwaehrung->caption()));
        QCOMPARE(currency.left(), boxWidth - currency.width() - 6);
        // The entry field keeps the layout's left, top and height, and its width stops
        // zwischenZahl plus 6 pixels short of the currency panel's width subtracted from the box
        // width.
        QCOMPARE(w->edtBezahlen->geometry(),
                 QRect(l.edtBezahlen.left(), l.edtBezahlen.top(), boxWidth - currency.width() - l.zwischenZahl - 6,
                       l.edtBezahlen.height()));
    }

    // Owns the desk for one test function; built in init and destroyed in cleanup.
    std::unique_ptr<DeskWindows> m_desk;
};

// Generates main, which creates the QApplication and runs every private slot as a test.
QTEST_MAIN(TestEingabefenster)
#include "tst_eingabefenster.moc"
