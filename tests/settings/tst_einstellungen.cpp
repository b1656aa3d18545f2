// The settings dialog: its button groups both ways, the settings file, the
// receipt text and logo files, the information page, the receipt design page
// with upload and preview, the fitting to the work area and the touch
// keyboard.
#include "../desk/DeskWindows.h"

#include "platform/Bitmap.h"
#include "platform/BitmapButton.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"
#include "platform/PictureBox.h"
#include "platform/PictureDialog.h"
#include "platform/TouchKeyboard.h"
#include "platform/report/Layout.h"
#include "settings/LogoMass.h"
#include "settings/unitTolvaPayEinstellungen.h"
#include "Faults.h"
#include "OtherUser.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

using platform::touchKeyboard::Call;
using Einstellungen = TformRizuzUruzEinstellungen;

// Lets a list of touch-keyboard calls be a QTest data column, as touchKeyboardOnClicks_data uses
// it.
Q_DECLARE_METATYPE(QList<Call>)

namespace {

// Shown through the message window once for each receipt file that a save could not write, before
// the restart message. Two failed files give two copies (see receiptFileFailures).
const QString fehlerMeldung
    = QStringLiteral("Unbekannter Fehler aufgetreten! Einige Einstellungen konnten nicht übernommen werden!");
// Shown after each save that wrote the settings file. A save that could not write the settings
// file shows an error instead and no restart message.
const QString neustartMeldung = QStringLiteral("Bitte das Programm neu starten, um alle Einstellungen zu übernehmen.");

// The tests tell images apart by size alone: 20 × 5 for a stored logo, 8 × 8 or 12 × 4 for an
// upload, and 30 × 6 for the picture before an upload.
QImage solid(const QSize& size, const QColor& colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// The encoded bytes stay in memory, so writeBytes can store them under any name, including one
// whose extension does not match the format.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The headers and palette (black, white) of an uncompressed 1-bit bitmap;
// its pixel rows follow up to monoBitmapSize.
QByteArray monoBitmapHeader(qint32 width, qint32 height)
{
    // 14 bytes of file header, 40 of info header and 8 of palette (two 4-byte entries) make 62
    // bytes. Fields not set here stay zero, which includes compression.
    QByteArray header(14 + 40 + 8, '\0');
    char* p = header.data();
    p[0] = 'B';
    p[1] = 'M';
    // Offset 62: the pixel rows start right after the palette.
    qToLittleEndian<quint32>(quint32(header.size()), p + 10);   // where the pixels begin
    // Size of the info header, as its own first field.
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);   // planes
    qToLittleEndian<quint16>(1, p + 28);   // bits a pixel
    // Palette entries are stored blue, green, red, reserved, starting at offset 54.
    qToLittleEndian<quint32>(2, p + 46);   // colours in the palette
    // The first entry, bytes 54 to 57, stays all zero: black. Bytes 58 to 60 of the second entry
    // become 0xFF: white. Byte 61 stays zero.
    std::fill(p + 58, p + 61, char(0xFF));
    return header;
}

qint64 monoBitmapSize(qint32 width, qint32 height)
{
    // Each row is padded to whole 32-bit words. For 11000 pixels that is (11000 + 31) / 32 = 344
    // words, or 1376 bytes. Times 11000 rows plus the 62 header bytes, that makes 15,136,062
    // bytes, the "15 MB" of the upload row. The qint64 cast keeps the product from overflowing
    // int.
    return monoBitmapHeader(width, height).size() + (qint64(width) + 31) / 32 * 4 * height;
}

QByteArray utf16le(const QString& text)
{
    // No byte-order mark is added; the data rows prepend "\xFF\xFE" themselves.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The settings file as a save writes it into an empty folder.
QByteArray settingsFile(const QList<int>& v, const QString& purpose)
{
    // The key order and the CR LF line ends are those of a save into a folder without a settings
    // file. The six numbers come in settingsVariables order, and the purpose is seventh.
    // ErstelltVon holds tst_einstellungen whatever einstellungen_ErstelltVon holds, as
    // saveWritesSettingsFile shows. toLatin1 limits purposes to Latin-1 text.
    return QStringLiteral("[DiridAvuzeru]\r\nDialogEinstellungen=%1\r\nBetragModus=%2\r\nBonTyp=%3\r\n"
                          "BonGroesse=%4\r\nTagestransaktionenDialog=%5\r\nAufloesungModus=%6\r\n"
                          "Ueberweisungstext=%7\r\nErstelltVon=tst_einstellungen\r\n")
        .arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5]).arg(purpose)
        .toLatin1();
}

QList<int> settingsVariables()
{
    // Same order as groupsOf and settingsFile. The two bools become 0 or 1, so the result compares
    // directly with a data row.
    return {einstellungen_DialogTyp, einstellungen_BetragTyp ? 1 : 0, einstellungen_BonTyp, einstellungen_BonGroesse,
            einstellungen_TagestransaktionenDialog ? 1 : 0, einstellungen_aufloesungModus};
}

void setSettingsVariables(const QList<int>& v)
{
    // Any non-zero value at index 1 or 4 becomes true. A row like {x, 5, ...} therefore reads back
    // as {x, 1, ...}, which is why the rows use only 0 and 1 there.
    einstellungen_DialogTyp = v[0];
    einstellungen_BetragTyp = v[1] != 0;
    einstellungen_BonTyp = v[2];
    einstellungen_BonGroesse = v[3];
    einstellungen_TagestransaktionenDialog = v[4] != 0;
    einstellungen_aufloesungModus = v[5];
}

// The buttons of each group, group by group.
QList<QList<QToolButton*>> groupsOf(Einstellungen& d)
{
    // Six groups in the order of settingsVariables, so entry i of downButtons answers for variable
    // i. The first group has one button for each dialog type 0 to 5.
    return {
        {d.sbtnDialogEinstellungen0, d.sbtnDialogEinstellungen1, d.sbtnDialogEinstellungen2,
         d.sbtnDialogEinstellungen3, d.sbtnDialogEinstellungen4, d.sbtnDialogEinstellungen5},
        {d.sbtnBetragEuro, d.sbtnBetragCent},
        {d.sbtnBon0, d.sbtnBon1, d.sbtnBon2},
        {d.btnBonGroesse80, d.btnBonGroesse58},
        {d.sbtnTagesberichtDruckenFrage, d.sbtnTagesberichtDruckenFrage1},
        {d.btnAufloesungModusDesktop, d.btnAufloesungModusTablet},
    };
}

// The names of the buttons that are down, group by group ("+" between two
// down in one group, "-" for a group with none down).
QStringList downButtons(Einstellungen& d)
{
    // One string per group. With exactly one button down it is that button's object name, so
    // comparing with a list of plain names proves one down in every group.
    QStringList down;
    for (const QList<QToolButton*>& group : groupsOf(d)) {
        QStringList names;
        for (QToolButton* b : group) {
            if (b->isChecked())
                names << b->objectName();
        }
        down << (names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char('+')));
    }
    return down;
}

void press(Einstellungen& d, const QStringList& names)
{
    // A name that matches no button fails the test. The QVERIFY2 returns from this helper only,
    // and the caller's lambda goes on.
    for (const QString& name : names) {
        auto* b = d.findChild<QToolButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

void showDesignPage(Einstellungen& d)
{
    // Making tsSeite2 current is what loads the stored receipt text and logo. Leaving the page and
    // showing it again loads them again (see reshowingPageReplacesUnsavedEdits).
    d.pcMain->setCurrentWidget(d.tsSeite2);
}

} // namespace

// A started desk with its settings dialog. Takes the user's part in the
// message window (texts kept), the touch keyboard (calls kept) and the
// picture-open dialog (answered with chosenPicture).
struct SettingsDesk : DeskWindows {
    // Each desk gets a new dialog in the global pointer that the main window's button shows. The
    // keyboard, picture and modal hooks are routed into this object for as long as it lives.
    SettingsDesk()
    {
        formRizuzUruzEinstellungen = new Einstellungen;
        // Calls are only recorded, so no keyboard program is started.
        platform::touchKeyboard::setHandler([this](Call call) { keyboard << call; });
        // Each filter offered is recorded. std::nullopt stands for a cancelled dialog (the
        // "cancelled" upload row).
        platform::setPictureChooser([this](const QString& filter) {
            filters << filter;
            return chosenPicture;
        });
        onModal = [this](QDialog& window) { return modal(window); };
    }

    // The hooks capture this. Clearing them here keeps a later test, or a late call, from reaching
    // a destroyed desk. Clearing the global pointer keeps the main window from using the deleted
    // dialog.
    ~SettingsDesk()
    {
        delete formRizuzUruzEinstellungen;
        formRizuzUruzEinstellungen = nullptr;
        platform::touchKeyboard::setHandler({});
        platform::setPictureChooser({});
    }

    Einstellungen& dialog() { return *formRizuzUruzEinstellungen; }

    // Opens the dialog as the main window's button does; `user` acts while
    // it is open. A dialog still open afterwards is closed by its close box.
    void open(const std::function<void(Einstellungen&)>& user = {})
    {
        // Set only for this one click. A later modal showing of the dialog, by any other path,
        // runs no test code.
        m_user = user;
        // The click runs the dialog modally, which arrives in modal() and runs the user before
        // click() returns.
        formHaupt->btnEinstellungsDialog->click();
        m_user = {};
    }

    void upload(Einstellungen& d, const QString& path)
    {
        // The chooser answers the upload button's request with this path.
        chosenPicture = path;
        QTest::mouseClick(d.btnLogoUpload, Qt::LeftButton);
    }

    QStringList messages;   // the message window's texts
    QList<Call> keyboard;
    std::optional<QString> chosenPicture;
    QStringList filters;    // offered to the picture-open dialog

private:
    // The message window is never shown: its text is recorded and it counts as accepted. The
    // settings dialog is really shown, so that visibility checks and clicks work. Any other modal
    // window is rejected unseen.
    int modal(QDialog& window)
    {
        if (&window == formDialog) {
            messages << formDialog->lblMeldung->text();
            return QDialog::Accepted;
        }
        // Only when the dialog is the one in the global pointer: a dialog made on the stack is not
        // handled here.
        if (&window == formRizuzUruzEinstellungen) {
            window.show();
            if (m_user)
                m_user(dialog());
            // close() closes the window the way its close box does, which calls no touch keyboard
            // (the "close box" row of touchKeyboardClosedOnLeaving).
            if (window.isVisible())
                window.close();
        }
        // The settings dialog also returns Rejected, whether or not it was saved.
        return QDialog::Rejected;
    }

    std::function<void(Einstellungen&)> m_user;
};

// Each test gets a new SettingsDesk in init, so recorded messages, errors, keyboard calls and the
// hooks start empty.
class TestEinstellungen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensThroughMainWindowOnLastPage();
    void groupsHoldExactlyOneButtonDown();
    void enterAndEscapeTriggerNothing();
    void formShowSetsButtons_data();
    void formShowSetsButtons();
    void groupsKeepPreviousStateWhereValueSetsNone();

    void saveWritesSettingsFile_data();
    void saveWritesSettingsFile();
    void saveReplacesKeysWhereTheyStand();
    void saveThatCannotWriteSettingsFile();
    void receiptFileFailures_data();
    void receiptFileFailures();
    void readOnlyFilesAreNotReplaced_data();
    void readOnlyFilesAreNotReplaced();
    void contentInPlaceCountsAsSaved_data();
    void contentInPlaceCountsAsSaved();
    void saveOnASmbnetfsShare_data();
    void saveOnASmbnetfsShare();
    void saveAfterFailedReadKeepsStoredFiles_data();
    void saveAfterFailedReadKeepsStoredFiles();
    void fileMadeMeanwhileIsReplaced_data();
    void fileMadeMeanwhileIsReplaced();
    void storedLogoStaysByteForByte_data();
    void storedLogoStaysByteForByte();

    void informationPage_data();
    void informationPage();
    void libraryAskedAtEveryShowing();

    void designPageLoadsAndWritesBack_data();
    void designPageLoadsAndWritesBack();
    void reshowingPageReplacesUnsavedEdits_data();
    void reshowingPageReplacesUnsavedEdits();
    void unreadableReceiptTextStopsLoading();
    void tooLargeReceiptTextIsKept_data();
    void tooLargeReceiptTextIsKept();
    void enterOnReplaceQuestionKeepsText();
    void saveKeepsEveryLine_data();
    void saveKeepsEveryLine();
    void memoBeyondBoundShowsNote_data();
    void memoBeyondBoundShowsNote();
    void saveWithoutDesignPageLeavesFiles_data();
    void saveWithoutDesignPageLeavesFiles();
    void upload_data();
    void upload();
    void logoMassKeepsTheBound_data();
    void logoMassKeepsTheBound();
    void uploadedPictureSavedAsBitmap_data();
    void uploadedPictureSavedAsBitmap();
    void preview_data();
    void preview();
    void failedPreviewRestoresWidth();

    void fitting_data();
    void fitting();
    void tabletFittingFromDesignSize();
    void tallerDialogShrinksBySixPerFitting();

    void touchKeyboardOnClicks_data();
    void touchKeyboardOnClicks();
    void touchKeyboardClosedOnLeaving_data();
    void touchKeyboardClosedOnLeaving();

private:
    // The working folder and the desk's files become the other user's, so
    // that code run as that user finds them as a cashier does.
    void handOverToOtherUser() const;
    // The error and message texts shown so far, each followed by "; ".
    QString shownToTheUser() const;
    // Saves, over a stored receipt text and logo, the text "Danke", the
    // uploaded 8 x 8 logo, the first thank-you and the purpose "Spende";
    // `justBefore` runs right before the save button is clicked. Whether the
    // dialog stayed open.
    bool saveTextLogoAndSettings(const std::function<void()>& justBefore);
    // That every file of that save is stored, and the save ended as one
    // without errors.
    void checkTextLogoAndSettingsSaved(bool openAfterSave) const;

    std::unique_ptr<SettingsDesk> m_desk;
};

// chmod a+rwX comes first. It lets the other user read files that are not handed over, such as
// neu.bmp, and enter every folder, since X adds execute only to folders and to files already
// executable.
void TestEinstellungen::handOverToOtherUser() const
{
    QCOMPARE(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), m_desk->dir.path()}), 0);
    // Relative names such as "logo.bmp" are resolved against the current folder, which is where
    // the receipt files live (the read errors name QDir::currentPath()).
    for (const QString& own : {m_desk->dir.path(), computerOrdner(), transaktionsPfad, einstellungsDatei(),
                               QStringLiteral("tolvaBonText.txt"), QStringLiteral("logo.bmp")})
        OtherUser::giveFile(QFileInfo(own).absoluteFilePath());
}

QString TestEinstellungen::shownToTheUser() const
{
    // All errors come first, then all messages, so the order between an error and a message is not
    // kept. For example: "error: X; message: Y; ".
    QString shown;
    for (const QString& e : std::as_const(m_desk->errors))
        shown += QStringLiteral("error: ") + e + QStringLiteral("; ");
    for (const QString& m : std::as_const(m_desk->messages))
        shown += QStringLiteral("message: ") + m + QStringLiteral("; ");
    return shown;
}

// The stored text "Alt" and the 20 × 5 logo differ from what is saved, so the checks can tell a
// write from no write.
bool TestEinstellungen::saveTextLogoAndSettings(const std::function<void()>& justBefore)
{
    writeBytes(QStringLiteral("tolvaBonText.txt"), "Alt");
    writeBytes(QStringLiteral("logo.bmp"), encoded(solid(QSize(20, 5), Qt::red), "BMP"));
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    // Dialog type 5 is stored and button 1 is pressed, so the saved 1 can only come from the
    // button.
    setSettingsVariables({5, 0, 0, 80, 1, 0});
    einstellungen_Ueberweisungstext = QStringLiteral("Spende");
    // Starts true, so that if the user lambda never runs, the QVERIFY(!openAfterSave) in the check
    // fails.
    bool openAfterSave = true;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setPlainText(QStringLiteral("Danke"));
        m_desk->upload(d, QStringLiteral("neu.bmp"));
        press(d, {"sbtnDialogEinstellungen1"});
        // Runs after the upload and the button press, so a fault it sets up strikes only the save.
        justBefore();
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
        openAfterSave = d.isVisible();
    });
    return openAfterSave;
}

void TestEinstellungen::checkTextLogoAndSettingsSaved(bool openAfterSave) const
{
    // The file must be exactly the fresh form, which holds both when the folder had no settings
    // file and when one stood with the same keys in the same order.
    QCOMPARE(readBytes(einstellungsDatei()), settingsFile({1, 0, 0, 80, 1, 0}, QStringLiteral("Spende")));
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), QByteArray("Danke"));
    // The logo is compared by size, because it is written anew as a bitmap and its bytes are not
    // fixed.
    QCOMPARE(platform::readBitmapFile(QStringLiteral("logo.bmp")).size(), QSize(8, 8));
    // Exactly one message and no error: the save counted as a full success.
    QCOMPARE(shownToTheUser(), QStringLiteral("message: %1; ").arg(neustartMeldung));
    QVERIFY(!openAfterSave);
    QCOMPARE(einstellungen_DialogTyp, 1);
}

void TestEinstellungen::init()
{
    // The folder the desk works in must exist, or every file check below would be meaningless.
    m_desk = std::make_unique<SettingsDesk>();
    QVERIFY(m_desk->dir.isValid());
}

void TestEinstellungen::cleanup()
{
    // Destroying the desk removes its hooks before the next test installs new ones.
    m_desk.reset();
}

// Both layouts run in one desk. The first pass sees a new dialog on tsSeite1 and leaves tsSeite3
// current. The tablet pass then expects the opening on tsSeite3, the page where the last opening
// ended.
void TestEinstellungen::opensThroughMainWindowOnLastPage()
{
    for (const int layout : {0, 1}) {
        einstellungen_aufloesungModus = layout;
        // Cleared on each pass, so the compare below sees only this opening's modal windows.
        m_desk->modalWindows.clear();
        QWidget* opensOn = nullptr;
        m_desk->open([&](Einstellungen& d) {
            opensOn = d.pcMain->currentWidget();
            d.pcMain->setCurrentWidget(d.tsSeite3);
        });
        // The dialog is the only modal window: opening it shows no message.
        QCOMPARE(m_desk->modalWindows, QList<QDialog*>{&m_desk->dialog()});
        QCOMPARE(opensOn, layout == 0 ? m_desk->dialog().tsSeite1 : m_desk->dialog().tsSeite3);
        // Only the tablet layout shows the dialog without a frame.
        QCOMPARE(bool(m_desk->dialog().windowFlags() & Qt::FramelessWindowHint), layout == 1);
    }
}

// For every button in every group, a press must put that button alone down in its group and leave
// every other group as it was.
void TestEinstellungen::groupsHoldExactlyOneButtonDown()
{
    m_desk->open([](Einstellungen& d) {
        const QList<QList<QToolButton*>> groups = groupsOf(d);
        for (const QList<QToolButton*>& group : groups) {
            for (QToolButton* pressed : group) {
                const QStringList before = downButtons(d);
                // The second press of a button already down must change nothing; a down button
                // cannot be released by a click.
                for (int again = 0; again < 2; ++again) {   // pressing the one down changes nothing
                    QTest::mouseClick(pressed, Qt::LeftButton);
                    QStringList expected = before;
                    // indexOf compares the lists of button pointers, which gives the index of this
                    // group.
                    expected[groups.indexOf(group)] = pressed->objectName();
                    QCOMPARE(downButtons(d), expected);
                }
            }
        }
    });
}

// Return, Enter and Escape, sent to the save button, the close button and the purpose field,
// neither save nor close. No settings file, no message and no keyboard call result.
void TestEinstellungen::enterAndEscapeTriggerNothing()
{
    m_desk->open([this](Einstellungen& d) {
        // The casts give the initializer list one element type.
        for (QWidget* focus : {static_cast<QWidget*>(d.bbtnEinstellungenSpeichern), static_cast<QWidget*>(d.bbtnSchließen),
                               static_cast<QWidget*>(d.edtUeberweisungsText)}) {
            focus->setFocus();
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(focus, key);
            QVERIFY(d.isVisible());
        }
        // Return on the save button would have written this file.
        QVERIFY(!QFile::exists(einstellungsDatei()));
        QVERIFY(m_desk->messages.isEmpty());
        QVERIFY(m_desk->keyboard.isEmpty());
    });
}

void TestEinstellungen::formShowSetsButtons_data()
{
    // DialogTyp, BetragTyp and so on, in settingsVariables order; the second column lists the
    // buttons down after opening.
    QTest::addColumn<QList<int>>("variables");   // DialogTyp, BetragTyp, BonTyp, BonGroesse, Tagesbericht, Aufloesung
    QTest::addColumn<QStringList>("down");

    QTest::newRow("0 euro none 80 no desktop")
        << QList<int>{0, 0, 0, 80, 0, 0}
        << QStringList{"sbtnDialogEinstellungen0", "sbtnBetragEuro", "sbtnBon0", "btnBonGroesse80",
                       "sbtnTagesberichtDruckenFrage", "btnAufloesungModusDesktop"};
    QTest::newRow("1 cent 1x 58 yes tablet")
        << QList<int>{1, 1, 1, 58, 1, 1}
        << QStringList{"sbtnDialogEinstellungen1", "sbtnBetragCent", "sbtnBon1", "btnBonGroesse58",
                       "sbtnTagesberichtDruckenFrage1", "btnAufloesungModusTablet"};
    QTest::newRow("2 and 2x")
        << QList<int>{2, 0, 2, 80, 1, 0}
        << QStringList{"sbtnDialogEinstellungen2", "sbtnBetragEuro", "sbtnBon2", "btnBonGroesse80",
                       "sbtnTagesberichtDruckenFrage1", "btnAufloesungModusDesktop"};
    // Dialog types 3 to 5 each set their own button; the other groups keep the values of the first
    // row.
    for (const int typ : {3, 4, 5}) {
        QTest::addRow("thank-you %d", typ)
            << QList<int>{typ, 0, 0, 80, 0, 0}
            << QStringList{QStringLiteral("sbtnDialogEinstellungen%1").arg(typ), "sbtnBetragEuro", "sbtnBon0",
                           "btnBonGroesse80", "sbtnTagesberichtDruckenFrage", "btnAufloesungModusDesktop"};
    }
    // At the first opening a value that sets no button leaves the design's.
    QTest::newRow("above the ranges")
        << QList<int>{7, 1, 3, 57, 1, 2}
        << QStringList{"sbtnDialogEinstellungen5", "sbtnBetragCent", "sbtnBon0", "btnBonGroesse80",
                       "sbtnTagesberichtDruckenFrage1", "btnAufloesungModusDesktop"};
    // Values under the ranges leave the same design defaults as values above them. The two bool
    // groups cannot be out of range, because setSettingsVariables turns any value into true or
    // false.
    QTest::newRow("below the ranges")
        << QList<int>{-1, 0, -1, 0, 0, -1}
        << QStringList{"sbtnDialogEinstellungen5", "sbtnBetragEuro", "sbtnBon0", "btnBonGroesse80",
                       "sbtnTagesberichtDruckenFrage", "btnAufloesungModusDesktop"};
}

void TestEinstellungen::formShowSetsButtons()
{
    QFETCH(QList<int>, variables);
    QFETCH(QStringList, down);
    // Set before opening, because the opening reads the variables into the buttons.
    setSettingsVariables(variables);
    einstellungen_Ueberweisungstext = QStringLiteral("Zweck 1");
    // Filled inside the user lambda, while the dialog is still shown.
    QStringList shown;
    QString text;
    m_desk->open([&](Einstellungen& d) {
        shown = downButtons(d);
        text = d.edtUeberweisungsText->text();
    });
    QCOMPARE(shown, down);
    QCOMPARE(text, QStringLiteral("Zweck 1"));
}

void TestEinstellungen::groupsKeepPreviousStateWhereValueSetsNone()
{
    // The first opening presses four buttons and types a purpose, then closes without saving,
    // leaving the variables as they are.
    setSettingsVariables({2, 0, 1, 80, 0, 0});
    einstellungen_Ueberweisungstext = QStringLiteral("Gespeichert");
    // In the first opening, the purpose field gets text that must not survive.
    m_desk->open([](Einstellungen& d) {
        press(d, {"sbtnDialogEinstellungen4", "sbtnBon2", "btnBonGroesse58", "sbtnBetragCent"});
        d.edtUeberweisungsText->setText(QStringLiteral("Verworfen"));
    });

    // In range: the variables win again. Out of range: the buttons stay as
    // the opening closed without saving left them.
    einstellungen_DialogTyp = 9;
    // Dialog type 9 and receipt type 3 fall outside their ranges. The other four variables are
    // still in range.
    einstellungen_BonTyp = 3;
    QStringList shown;
    QString text;
    m_desk->open([&](Einstellungen& d) {
        shown = downButtons(d);
        text = d.edtUeberweisungsText->text();
    });
    // Dialog type 4 and receipt type 2 remain from the first opening's presses. Euro and 80 come
    // back from the variables, replacing the Cent and 58 pressed. The purpose text returns to the
    // stored variable.
    QCOMPARE(shown, (QStringList{"sbtnDialogEinstellungen4", "sbtnBetragEuro", "sbtnBon2", "btnBonGroesse80",
                                 "sbtnTagesberichtDruckenFrage", "btnAufloesungModusDesktop"}));
    QCOMPARE(text, QStringLiteral("Gespeichert"));
}

void TestEinstellungen::saveWritesSettingsFile_data()
{
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<QString>("purpose");
    // The saved values appear both in the file and in the variables. For the untouched row,
    // out-of-range 7, 3, 57 and 2 are saved as the design defaults 5, 0, 80 and 0, so the save
    // reads the buttons, not the variables.
    QTest::addColumn<QList<int>>("saved");

    // Before each opening: thank-you 7, cent, receipts 3, roll 57, question
    // yes, layout 2.
    QTest::newRow("untouched, values outside their ranges") << QStringList{} << QStringLiteral("Spende")
                                                            << QList<int>{5, 1, 0, 80, 1, 0};
    // Every group gets a button other than its state after opening, and each of the six values
    // changes.
    QTest::newRow("every other button")
        << QStringList{"sbtnDialogEinstellungen3", "sbtnBetragEuro", "sbtnBon2", "btnBonGroesse58",
                       "sbtnTagesberichtDruckenFrage", "btnAufloesungModusTablet"}
        << QStringLiteral("Kurz") << QList<int>{3, 0, 2, 58, 0, 1};
    // A null purpose gives an empty value after "Ueberweisungstext=". It compares equal with the
    // variable once saved.
    QTest::newRow("empty purpose text") << QStringList{"sbtnDialogEinstellungen0", "sbtnBon1"} << QString()
                                        << QList<int>{0, 1, 1, 80, 1, 0};
}

void TestEinstellungen::saveWritesSettingsFile()
{
    QFETCH(QStringList, pressed);
    QFETCH(QString, purpose);
    QFETCH(QList<int>, saved);
    // The out-of-range values of every row, set before each opening.
    setSettingsVariables({7, 1, 3, 57, 1, 2});
    einstellungen_ErstelltVon = QStringLiteral("alt.exe");
    // Without an earlier file, the save writes the fresh form that settingsFile builds.
    QVERIFY(!QFile::exists(einstellungsDatei()));

    // Starts true, so a lambda that never runs fails the QVERIFY(!openAfterSave) below.
    bool openAfterSave = true;
    m_desk->open([&](Einstellungen& d) {
        press(d, pressed);
        d.edtUeberweisungsText->setText(purpose);
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
        openAfterSave = d.isVisible();
    });

    QCOMPARE(readBytes(einstellungsDatei()), settingsFile(saved, purpose));
    // The variables take the saved values at once, so the rest of the program uses them without a
    // new start.
    QCOMPARE(settingsVariables(), saved);
    QCOMPARE(einstellungen_Ueberweisungstext, purpose);
    QCOMPARE(einstellungen_ErstelltVon, QStringLiteral("alt.exe"));   // until the next start
    QCOMPARE(m_desk->messages, QStringList{neustartMeldung});
    QVERIFY(!openAfterSave);
    QVERIFY(m_desk->errors.isEmpty());
}

void TestEinstellungen::saveReplacesKeysWhereTheyStand()
{
    // A comment line, a section with its own BonTyp, a foreign key, a key in lowercase and a
    // section that follows all surround the settings section.
    writeBytes(einstellungsDatei(), "; Kasse 3\r\n[Andere]\r\nBonTyp=9\r\n[DiridAvuzeru]\r\nUeberweisungstext=Alt\r\n"
                                    "Fremd=1\r\nbongroesse=58\r\nDialogEinstellungen=2\r\n\r\n[Zuletzt]\r\nX=1\r\n");
    setSettingsVariables({1, 0, 0, 80, 1, 0});
    einstellungen_Ueberweisungstext = QStringLiteral("Neu");
    // Saved unchanged from the variables: dialog type 1, purpose "Neu".
    m_desk->open([](Einstellungen& d) { QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton); });
    // Keys already in the section are replaced in their lines. "bongroesse" is matched regardless
    // of case and written as "BonGroesse". BonTyp=9 in [Andere] and Fremd stay as they were.
    // Missing keys are appended to the section, before the empty line that precedes [Zuletzt].
    QCOMPARE(readBytes(einstellungsDatei()),
             QByteArray("; Kasse 3\r\n[Andere]\r\nBonTyp=9\r\n[DiridAvuzeru]\r\nUeberweisungstext=Neu\r\nFremd=1\r\n"
                        "BonGroesse=80\r\nDialogEinstellungen=1\r\nBetragModus=0\r\nBonTyp=0\r\n"
                        "TagestransaktionenDialog=1\r\nAufloesungModus=0\r\nErstelltVon=tst_einstellungen\r\n"
                        "\r\n[Zuletzt]\r\nX=1\r\n"));
}

// With computerOrdner() removed, the settings file cannot be written. The save then keeps the
// dialog open, changes no variable, shows no restart message, and leaves the receipt text and logo
// with their stored bytes.
void TestEinstellungen::saveThatCannotWriteSettingsFile()
{
    const QByteArray storedLogo = encoded(solid(QSize(20, 5), Qt::red), "BMP");
    writeBytes(QStringLiteral("tolvaBonText.txt"), "Gespeichert");
    writeBytes(QStringLiteral("logo.bmp"), storedLogo);
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    setSettingsVariables({5, 0, 0, 80, 1, 0});
    // The folder is removed before opening, so the dialog opens normally and only the save meets
    // the missing folder.
    QVERIFY(QDir(computerOrdner()).removeRecursively());

    // Starts false, the opposite of the expected result, so a lambda that never runs fails the
    // check.
    bool openAfterSave = false;
    m_desk->open([&](Einstellungen& d) {
        press(d, {"sbtnDialogEinstellungen2", "sbtnBetragCent", "btnBonGroesse58"});
        showDesignPage(d);
        d.memBonText->setPlainText(QStringLiteral("Entwurf"));
        m_desk->upload(d, QStringLiteral("neu.bmp"));
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
        openAfterSave = d.isVisible();
        QCOMPARE(downButtons(d)[0], QStringLiteral("sbtnDialogEinstellungen2"));
    });

    // Exactly one error, naming the settings file; the receipt files' failures do not show.
    QCOMPARE(m_desk->errors, QStringList{QStringLiteral("In %1 kann nicht geschrieben werden.").arg(einstellungsDatei())});
    QVERIFY(openAfterSave);
    // The values set before opening, not the buttons pressed.
    QCOMPARE(settingsVariables(), (QList<int>{5, 0, 0, 80, 1, 0}));
    QVERIFY(m_desk->messages.isEmpty());
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), QByteArray("Gespeichert"));
    QCOMPARE(readBytes(QStringLiteral("logo.bmp")), storedLogo);
}

void TestEinstellungen::receiptFileFailures_data()
{
    // The folders are made after the page is shown and the upload done, so loading works and only
    // the save's write fails.
    QTest::addColumn<QStringList>("blocked");   // replaced by folders once the page is shown
    QTest::newRow("receipt text") << QStringList{"tolvaBonText.txt"};
    QTest::newRow("logo") << QStringList{"logo.bmp"};
    QTest::newRow("both") << QStringList{"tolvaBonText.txt", "logo.bmp"};
}

void TestEinstellungen::receiptFileFailures()
{
    QFETCH(QStringList, blocked);
    // The 8 × 8 upload, so that the logo file is written at all.
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    setSettingsVariables({5, 0, 0, 80, 1, 0});

    bool openAfterSave = true;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setPlainText(QStringLiteral("Danke"));
        m_desk->upload(d, QStringLiteral("neu.bmp"));
        for (const QString& name : blocked)
            QVERIFY(QDir().mkdir(name));
        press(d, {"sbtnDialogEinstellungen1"});
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
        openAfterSave = d.isVisible();
    });

    // One general error per blocked file, then the restart message. For "both" that is two error
    // messages and neither file checked below.
    QStringList expected(blocked.size(), fehlerMeldung);
    expected << neustartMeldung;
    QCOMPARE(m_desk->messages, expected);
    QCOMPARE(einstellungen_DialogTyp, 1);
    QVERIFY(!openAfterSave);
    // A file that was not blocked is still written, so one failure does not stop the other.
    if (!blocked.contains(QStringLiteral("tolvaBonText.txt")))
        QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), QByteArray("Danke"));
    if (!blocked.contains(QStringLiteral("logo.bmp")))
        QCOMPARE(readBytes(QStringLiteral("logo.bmp")).left(2), QByteArray("BM"));
}

void TestEinstellungen::readOnlyFilesAreNotReplaced_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("outcome");   // what the user is shown, and whether the dialog stays open
    // The expected outcome: what the user saw, followed by whether the dialog stayed open. %1
    // becomes the settings file's path in the test.
    QTest::newRow("settings file") << "diridavuzeru.ini" << "error: In %1 kann nicht geschrieben werden.; open";
    QTest::newRow("receipt text") << "tolvaBonText.txt" << "message: " + fehlerMeldung + "; message: " + neustartMeldung + "; closed";
    QTest::newRow("logo") << "logo.bmp" << "message: " + fehlerMeldung + "; message: " + neustartMeldung + "; closed";
}

// A file of mode 0444, saved by a user without root's rights, stays as it
// was, and the save reports it as any refused write.
void TestEinstellungen::readOnlyFilesAreNotReplaced()
{
    QFETCH(QString, file);
    QFETCH(QString, outcome);
    writeBytes(QStringLiteral("tolvaBonText.txt"), "Gespeichert");
    writeBytes(QStringLiteral("logo.bmp"), encoded(solid(QSize(20, 5), Qt::red), "BMP"));
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    writeBytes(einstellungsDatei(), settingsFile({5, 0, 0, 80, 1, 0}, QString()));
    // The settings file does not live in the current folder, so its row name is mapped to
    // einstellungsDatei().
    const QString path = file == QLatin1String("diridavuzeru.ini") ? einstellungsDatei() : file;
    // Must come before the mode is set: handOverToOtherUser's chmod a+rwX would give write access
    // back.
    handOverToOtherUser();
    // Mode 0444: no write bit even for the owner, who is now the other user.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = readBytes(path);

    // Runs the opening and save as the other user and returns what was seen, so the compares run
    // afterwards as the tester.
    const QString seen = OtherUser::run([&] {
        bool openAfterSave = false;
        m_desk->open([&](Einstellungen& d) {
            press(d, {"sbtnDialogEinstellungen2"});
            showDesignPage(d);
            d.memBonText->setPlainText(QStringLiteral("Entwurf"));
            m_desk->upload(d, QStringLiteral("neu.bmp"));
            QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
            openAfterSave = d.isVisible();
        });
        return shownToTheUser() + (openAfterSave ? QStringLiteral("open") : QStringLiteral("closed"));
    });

    // replace changes the fetched copy in place, putting the settings file's path where %1 stands.
    QCOMPARE(seen, outcome.replace(QStringLiteral("%1"), einstellungsDatei()));
    QCOMPARE(readBytes(path), before);
}

void TestEinstellungen::contentInPlaceCountsAsSaved_data()
{
    QTest::addColumn<QString>("datei");   // whose write fails once its new content is in place
    QTest::addColumn<int>("skip");        // syncs of its folder that go through first

    // The settings file is new: its first key creates it. Its folder's sync
    // fails at the fourth key; the receipt text's folder is the logo's too.
    QTest::newRow("settings file") << "diridavuzeru.ini" << 3;
    // Skip 0: the first sync of the current folder fails, and that sync belongs to the receipt
    // text. Skip 1 for the logo lets the receipt text's sync through first, so the receipt text is
    // written before the logo.
    QTest::newRow("receipt text") << "tolvaBonText.txt" << 0;
    QTest::newRow("logo") << "logo.bmp" << 1;
}

// A write whose folder sync fails after the new content took the file's
// name has saved it: no error, every file written, the restart message and
// the dialog closed.
void TestEinstellungen::contentInPlaceCountsAsSaved()
{
    QFETCH(QString, datei);
    QFETCH(int, skip);
    // The settings file is the only one outside the current folder.
    const QString pfad = datei == QLatin1String("diridavuzeru.ini") ? einstellungsDatei() : datei;
    // The folder's resolved path names the folder whose sync the fault fails with EIO, after skip
    // syncs of it have gone through.
    const QString ordner = QFileInfo(QFileInfo(pfad).absolutePath()).canonicalFilePath();

    const faults::Scope scope;
    // The fault is added inside the lambda, after the upload and the press, so it counts only the
    // save's syncs.
    const bool openAfterSave = saveTextLogoAndSettings(
        [&] { faults::add({faults::Call::Fsync, QFile::encodeName(ordner) + '\n', EIO, skip}); });

    // The fault struck exactly once, so the save really met the failure that the check below must
    // ignore.
    QCOMPARE(faults::hits(0), 1);
    checkTextLogoAndSettingsSaved(openAfterSave);
}

void TestEinstellungen::saveOnASmbnetfsShare_data()
{
    QTest::addColumn<QString>("datei");   // the file on the share
    QTest::newRow("settings file") << "diridavuzeru.ini";
    QTest::newRow("receipt text") << "tolvaBonText.txt";
    QTest::newRow("logo") << "logo.bmp";
}

// A file on a Windows share mounted through smbnetfs, which can make no
// hard links and removes the file at the new name when it is asked to
// rename a file that is still open, then fails: the save replaces it all
// the same.
void TestEinstellungen::saveOnASmbnetfsShare()
{
    QFETCH(QString, datei);
    // A stored settings file makes this row's save a replacement too, as for the receipt files
    // that saveTextLogoAndSettings stores.
    writeBytes(einstellungsDatei(), settingsFile({5, 0, 0, 80, 1, 0}, QStringLiteral("Alt")));

    const faults::Scope scope;
    // Added just before the save, so the share's behaviour for this file strikes only the save's
    // writes.
    const bool openAfterSave = saveTextLogoAndSettings([&] { faults::playSmbnetfs(datei.toLatin1()); });

    checkTextLogoAndSettingsSaved(openAfterSave);
}

// An opening that cannot read or even look at a stored file shows the error
// (for the receipt text) or no logo; the memo and the image then hold what an
// earlier opening left (typed text, an upload closed without saving), and a
// save writes neither over the files. A failed look is no missing file.
void TestEinstellungen::saveAfterFailedReadKeepsStoredFiles_data()
{
    QTest::addColumn<QString>("unlesbar");   // the file that cannot be read
    QTest::addColumn<int>("errnum");         // 0: unreadable for the user; else any look fails with it
    QTest::newRow("receipt text, no right to read") << "tolvaBonText.txt" << 0;
    QTest::newRow("receipt text, a look fails") << "tolvaBonText.txt" << EIO;
    QTest::newRow("logo, a look fails") << "logo.bmp" << EIO;
}

void TestEinstellungen::saveAfterFailedReadKeepsStoredFiles()
{
    QFETCH(QString, unlesbar);
    QFETCH(int, errnum);
    // The German text of the read error: denied access for a mode without rights, an input or
    // output error for EIO.
    const QString grund = errnum == 0 ? QStringLiteral("Zugriff verweigert")
                                      : QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    // The restart message always appears. For the receipt text an error comes before it, naming
    // the file's full path. A logo that cannot be read shows nothing.
    QString shown = QStringLiteral("message: %1; ").arg(neustartMeldung);
    if (unlesbar == QLatin1String("tolvaBonText.txt"))
        shown.prepend(QStringLiteral("error: Die Datei %1/tolvaBonText.txt kann nicht gelesen werden: %2.; ")
                          .arg(QDir::currentPath(), grund));
    const QByteArray storedLogo = encoded(solid(QSize(20, 5), Qt::red), "BMP");
    writeBytes(QStringLiteral("tolvaBonText.txt"), "Gespeichert");
    writeBytes(QStringLiteral("logo.bmp"), storedLogo);
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    // The tester's first opening types "Entwurf" over the loaded "Gespeichert" and uploads the 8 ×
    // 8 image, then closes without saving.
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->selectAll();
        QTest::keyClicks(d.memBonText, QStringLiteral("Entwurf"));
        m_desk->upload(d, QStringLiteral("neu.bmp"));
        QTest::mouseClick(d.bbtnSchließen, Qt::LeftButton);
    });
    // Done after the first opening, which ran as the tester and read the files normally.
    handOverToOtherUser();
    // Mode 0 only for the first row; the EIO rows keep the file readable and fail every look
    // through faults.
    if (errnum == 0)
        QVERIFY(QFile::setPermissions(unlesbar, QFile::Permissions()));
    // Restores read access for the owner even when a check returns early, so the temporary folder
    // can be removed.
    const auto lesbar = qScopeGuard([&] { QFile::setPermissions(unlesbar, QFile::ReadOwner); });

    const QString seen = OtherUser::run([&] {
        const faults::Scope scope;
        // Every kind of call on the file's name fails with errnum.
        if (errnum != 0)
            faults::add({faults::Call::Any, unlesbar.toLatin1(), errnum, 0, 1000});
        m_desk->open([&](Einstellungen& d) {   // on the design page, where the last opening ended
            // With only the logo failing, the receipt text loads and replaces the draft with
            // "Gespeichert". With the receipt text failing, the draft from the earlier opening
            // stays.
            QCOMPARE(d.memBonText->toPlainText(),
                     unlesbar == QLatin1String("logo.bmp") ? QStringLiteral("Gespeichert") : QStringLiteral("Entwurf"));
            faults::clear();   // the storage failed while the page was shown, not at the save
            QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
        });
        return shownToTheUser();
    });

    QCOMPARE(seen, shown);
    // The tester reads the file again below, which mode 0 would stop.
    QVERIFY(QFile::setPermissions(unlesbar, QFile::ReadOwner));
    // Neither the draft text nor the earlier upload reached the files.
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), QByteArray("Gespeichert"));
    QCOMPARE(readBytes(QStringLiteral("logo.bmp")), storedLogo);
}

// A receipt text or logo file that was missing when the page was shown, and
// that another program makes before the save, is replaced by what the
// cashier saves, as a file that was there all along.
void TestEinstellungen::fileMadeMeanwhileIsReplaced_data()
{
    QTest::addColumn<QString>("datei");
    QTest::newRow("receipt text") << "tolvaBonText.txt";
    QTest::newRow("logo") << "logo.bmp";
}

void TestEinstellungen::fileMadeMeanwhileIsReplaced()
{
    QFETCH(QString, datei);
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setPlainText(QStringLiteral("Danke"));
        m_desk->upload(d, QStringLiteral("neu.bmp"));
        // Written while the page is shown and after the upload, so the page found the file missing
        // when it loaded.
        writeBytes(datei, "von anderer Seite");
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });

    // The other program's file is replaced quietly: only the restart message, no error.
    QCOMPARE(shownToTheUser(), QStringLiteral("message: %1; ").arg(neustartMeldung));
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), QByteArray("Danke"));
    QCOMPARE(platform::readBitmapFile(QStringLiteral("logo.bmp")).size(), QSize(8, 8));
}

void TestEinstellungen::storedLogoStaysByteForByte_data()
{
    QTest::addColumn<QByteArray>("logo");
    // An 8-bit image with a three-colour table, each pixel at index 1, so its palette must survive
    // byte for byte.
    QImage palette(QSize(230, 50), QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 255, 255), qRgb(200, 30, 30), qRgb(0, 0, 0)});
    palette.fill(1);
    // Mono, palette and 24-bit are three depths; writing any of them again in another form would
    // change its bytes.
    QTest::newRow("1 bit") << encoded(solid(QSize(230, 50), Qt::black, QImage::Format_Mono), "BMP");
    QTest::newRow("8-bit palette") << encoded(palette, "BMP");
    QTest::newRow("24 bit") << encoded(solid(QSize(230, 50), Qt::red, QImage::Format_RGB888), "BMP");
}

// A logo loaded from "logo.bmp" and not replaced by an upload is not written
// again: the file keeps its bytes, its depth and its palette.
void TestEinstellungen::storedLogoStaysByteForByte()
{
    QFETCH(QByteArray, logo);
    writeBytes(QStringLiteral("logo.bmp"), logo);
    m_desk->open([](Einstellungen& d) {
        showDesignPage(d);
        // Makes sure a logo was loaded at all; with a null picture the byte compare would pass
        // without testing anything.
        QVERIFY(!d.imgBonLogo->picture().isNull());
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });
    QCOMPARE(m_desk->messages, QStringList{neustartMeldung});
    // Byte for byte: decoding the file and encoding it again would fail this compare.
    QCOMPARE(readBytes(QStringLiteral("logo.bmp")), logo);
}

void TestEinstellungen::informationPage_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("erstelltVon");
    QTest::addColumn<QStringList>("lines");

    // A null library text gives the simulator's own answers. The Exe Name comes from
    // einstellungen_ErstelltVon, and the exe version is fixed whatever the library says.
    QTest::newRow("demo answers") << QString() << QStringLiteral("kasse.exe")
                                  << QStringList{"", " Exe Name : \tkasse.exe", " Exe version : \t2.62 | 22.08.2018",
                                                 " Dll Version : \trizuzuruz-sim 1.0", " Umgebung : \tTestsystem"};
    // Answers of "(null)", and an empty einstellungen_ErstelltVon, leave their lines empty after
    // the tab.
    QTest::newRow("null answers") << QStringLiteral("info.version. = (null)\ninfo.test. = (null)\n") << QString()
                                  << QStringList{"", " Exe Name : \t", " Exe version : \t2.62 | 22.08.2018",
                                                 " Dll Version : \t", " Umgebung : \t"};
    // The library's values appear after the tab without the spaces around them in the library
    // text. A name with a space and an umlaut is shown as given.
    QTest::newRow("answers shown raw") << QStringLiteral("info.version. =  4.0 beta \ninfo.test. = Produktion\n")
                                       << QStringLiteral("Kasse Süd.exe")
                                       << QStringList{"", " Exe Name : \tKasse Süd.exe",
                                                      " Exe version : \t2.62 | 22.08.2018",
                                                      " Dll Version : \t4.0 beta", " Umgebung : \tProduktion"};
}

void TestEinstellungen::informationPage()
{
    QFETCH(QString, library);
    QFETCH(QString, erstelltVon);
    QFETCH(QStringList, lines);
    m_desk->writeLibrary(library);
    einstellungen_ErstelltVon = erstelltVon;
    QString shown;
    m_desk->open([&](Einstellungen& d) {
        shown = d.memSysInfo->toPlainText();
        // The information is shown in a disabled memo, so it cannot be edited.
        QVERIFY(!d.memSysInfo->isEnabled());
    });
    // Split on line feeds; the first entry is empty because the text starts with a line break.
    QCOMPARE(shown.split(QLatin1Char('\n')), lines);
}

void TestEinstellungen::libraryAskedAtEveryShowing()
{
    // Cleared before the first opening, so the compare below sees both showings' calls.
    m_desk->clearCalls();
    m_desk->open();
    m_desk->writeLibrary(QStringLiteral("info.version. = 5\n"));
    QString second;
    m_desk->open([&](Einstellungen& d) { second = d.memSysInfo->toPlainText(); });
    const QString version = QStringLiteral("getinfo(\"version\", \"\")");
    const QString test = QStringLiteral("getinfo(\"test\", \"\")");
    // Each showing asks the library for "version" and then "test" again. The second showing shows
    // the answer written between the two openings.
    QCOMPARE(m_desk->calls(), (QStringList{version, test, version, test}));
    QVERIFY(second.contains(QStringLiteral(" Dll Version : \t5\n")));
}

void TestEinstellungen::designPageLoadsAndWritesBack_data()
{
    QTest::addColumn<QByteArray>("stored");   // null: no file
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("written");

    // LF ends come back as CR LF, and the final line end is dropped: the memo holds no empty last
    // line, and the save adds none.
    QTest::newRow("LF line ends") << QByteArray("Danke\nBis bald\n") << QStringLiteral("Danke\nBis bald")
                                  << QByteArray("Danke\r\nBis bald");
    // A file that is neither UTF-8 nor UTF-16 is read and written back in the same single-byte
    // encoding. A lone CR ends a line and is written back as CR LF.
    QTest::newRow("ANSI, CR line ends") << QByteArray("Gr\xFC\xDF Gott\rTsch\xFC\xDF \x80") << QStringLiteral("Grüß Gott\nTschüß €")
                                        << QByteArray("Gr\xFC\xDF Gott\r\nTsch\xFC\xDF \x80");
    // The byte-order mark is not shown in the memo but is written back. Empty lines inside the
    // text are kept.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Grüße\r\n\r\nĀ 5 €\r\n").toUtf8()
                                    << QStringLiteral("Grüße\n\nĀ 5 €")
                                    << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Grüße\r\n\r\nĀ 5 €").toUtf8();
    QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("Gruß\r\nĀ"))
                                       << QStringLiteral("Gruß\nĀ")
                                       << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("Gruß\r\nĀ"));
    // An empty file and a missing file both give an empty memo. Either way the save then writes an
    // empty file.
    QTest::newRow("empty file") << QByteArray("") << QString() << QByteArray("");
    QTest::newRow("no file") << QByteArray() << QString() << QByteArray("");
}

void TestEinstellungen::designPageLoadsAndWritesBack()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, memo);
    QFETCH(QByteArray, written);
    if (!stored.isNull())
        writeBytes(QStringLiteral("tolvaBonText.txt"), stored);
    QString shown;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        shown = d.memBonText->toPlainText();
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });
    QCOMPARE(shown, memo);
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), written);
    QVERIFY(!QFile::exists(QStringLiteral("logo.bmp")));   // an empty image writes nothing
    QVERIFY(m_desk->errors.isEmpty());
}

void TestEinstellungen::reshowingPageReplacesUnsavedEdits_data()
{
    QTest::addColumn<QByteArray>("storedText");   // null: no file
    QTest::addColumn<QByteArray>("storedLogo");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QSize>("logo");

    const QByteArray logo = encoded(solid(QSize(20, 5), Qt::red), "BMP");
    QTest::newRow("both stored") << QByteArray("Gespeichert") << logo << QStringLiteral("Gespeichert") << QSize(20, 5);
    // With nothing stored, the showing finds nothing to load, and the typed text and the 8 × 8
    // upload stay.
    QTest::newRow("none stored") << QByteArray() << QByteArray() << QStringLiteral("Getippt") << QSize(8, 8);
    // A logo file that is not a valid bitmap keeps the upload, while the readable text still
    // replaces the typed one.
    QTest::newRow("logo no bitmap") << QByteArray("Gespeichert") << QByteArray("BM kaputt")
                                    << QStringLiteral("Gespeichert") << QSize(8, 8);
}

void TestEinstellungen::reshowingPageReplacesUnsavedEdits()
{
    QFETCH(QByteArray, storedText);
    QFETCH(QByteArray, storedLogo);
    QFETCH(QString, memo);
    QFETCH(QSize, logo);
    writeBytes(QStringLiteral("neu.png"), encoded(solid(QSize(8, 8), Qt::blue), "PNG"));
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setPlainText(QStringLiteral("Getippt"));
        m_desk->upload(d, QStringLiteral("neu.png"));
        // Written while the page is shown, so only the second showing below can find them.
        if (!storedText.isNull())
            writeBytes(QStringLiteral("tolvaBonText.txt"), storedText);
        if (!storedLogo.isNull())
            writeBytes(QStringLiteral("logo.bmp"), storedLogo);
        // Leaving the page and coming back loads the stored files again, over unsaved edits.
        d.pcMain->setCurrentWidget(d.tsSeite1);
        showDesignPage(d);
        QCOMPARE(d.memBonText->toPlainText(), memo);
        QCOMPARE(d.imgBonLogo->picture().size(), logo);
    });
    QVERIFY(m_desk->errors.isEmpty());
}

void TestEinstellungen::unreadableReceiptTextStopsLoading()
{
    QVERIFY(QDir().mkdir(QStringLiteral("tolvaBonText.txt")));
    writeBytes(QStringLiteral("logo.bmp"), encoded(solid(QSize(20, 5), Qt::red), "BMP"));
    m_desk->open([](Einstellungen& d) {
        // Set before the page is first shown, so the memo has text that a load would replace.
        d.memBonText->setPlainText(QStringLiteral("Vorher"));
        showDesignPage(d);
        QCOMPARE(d.memBonText->toPlainText(), QStringLiteral("Vorher"));
        QVERIFY(d.imgBonLogo->picture().isNull());   // the logo is not loaded in this showing
        QCOMPARE(d.pcMain->currentWidget(), d.tsSeite2);
    });
    QCOMPARE(m_desk->errors.size(), 1);
    // One error, naming the folder that stands where the receipt text file should be, with the
    // start of the read-error text.
    QVERIFY(m_desk->errors[0].startsWith(
        QStringLiteral("Die Datei %1/tolvaBonText.txt kann nicht gelesen werden").arg(QDir::currentPath())));
}

void TestEinstellungen::tooLargeReceiptTextIsKept_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("ersetzen");   // the cashier's answer to the question
    for (const bool ersetzen : {false, true}) {
        const char* antwort = ersetzen ? "replaced" : "kept";
        // Size 0 lets writeLongText choose its own length, which the note reports as 1,1 MB.
        QTest::addRow("1.1 MB, 17,000 lines, %s", antwort) << qint64(0) << QStringLiteral("1,1 MB") << ersetzen;
        // 50,000,000 bytes divided by 1,048,576 is 47.68, shown with a German decimal comma as
        // "47,7 MB".
        QTest::addRow("50 MB, %s", antwort) << qint64(50) * 1000 * 1000 << QStringLiteral("47,7 MB") << ersetzen;
    }
}

// A text file too large to edit is not loaded: the page says so and locks
// the memo, the preview prints what a receipt prints of it, and a save
// leaves it byte for byte. Only when the cashier asks for a new text in its
// place, and says yes to the question, does the save replace it.
void TestEinstellungen::tooLargeReceiptTextIsKept()
{
    QFETCH(qint64, fileSize);
    QFETCH(QString, size);
    QFETCH(bool, ersetzen);
    writeLongText(QStringLiteral("tolvaBonText.txt"), fileSize);
    const QByteArray stored = readBytes(QStringLiteral("tolvaBonText.txt"));
    QStringList captions;
    // Records the receipt-text caption of each output, here the one preview.
    platform::report::setOutputSink([&](platform::report::OutputKind, const platform::report::Layout& layout) {
        captions << layout.label(QStringLiteral("QRlblBonText")).caption;
    });
    QStringList questions;
    // Records each question and answers it with the row's choice.
    platform::setQuestionHandler([&](const QString& text) {
        questions << text;
        return ersetzen;
    });
    // The question hook is global, so it is cleared even when a check returns early.
    const auto ohneFrage = qScopeGuard([] { platform::setQuestionHandler({}); });
    QString note;
    bool locked = false;
    bool lockedAfter = false;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        // Locked means the memo is disabled and holds none of the file's text.
        locked = !d.memBonText->isEnabled() && d.memBonText->toPlainText().isEmpty();
        note = d.lblBonTextGekuerzt->isVisible() ? d.lblBonTextGekuerzt->text() : QString();
        QTest::mouseClick(d.btnDruckVorschau, Qt::LeftButton);
        // Sends the note's link as a click on "Durch neuen Text ersetzen" would.
        emit d.lblBonTextGekuerzt->linkActivated(QStringLiteral("ersetzen"));
        lockedAfter = !d.memBonText->isEnabled();
        // Typing only when the answer unlocked the memo; a locked memo must keep the file
        // untouched.
        if (!lockedAfter)
            QTest::keyClicks(d.memBonText, QStringLiteral("Danke"));
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });

    QVERIFY(locked);
    QCOMPARE(note, QStringLiteral("Die Datei ist mit %1 zu groß, um sie hier zu bearbeiten, und bleibt, wie sie ist. "
                                  "<a href=\"ersetzen\">Durch neuen Text ersetzen …</a>")
                       .arg(size));
    QString head;
    // The preview prints the first bonTextGrenze.lines lines of the file, each cut to
    // bonTextGrenze.characters and each followed by CR LF, the last one included.
    for (const QString& line : longTextHead(bonTextGrenze.lines, bonTextGrenze.characters))
        head += line + QStringLiteral("\r\n");
    QCOMPARE(captions, QStringList{head});
    QCOMPARE(questions.size(), 1);
    // The memo unlocks exactly when the cashier agreed to replace the file.
    QCOMPARE(lockedAfter, !ersetzen);
    QVERIFY(m_desk->errors.isEmpty());
    QCOMPARE(m_desk->messages, QStringList{neustartMeldung});
    // QVERIFY rather than QCOMPARE, so a mismatch does not print megabytes of file content.
    QVERIFY(readBytes(QStringLiteral("tolvaBonText.txt")) == (ersetzen ? QByteArray("Danke") : stored));
}

// The question whether to replace the stored text, asked by the real box:
// its default button is "Nein", so Enter keeps the file.
void TestEinstellungen::enterOnReplaceQuestionKeepsText()
{
    writeLongText(QStringLiteral("tolvaBonText.txt"));
    const QByteArray stored = readBytes(QStringLiteral("tolvaBonText.txt"));
    // With no hook installed, the real message box asks the question modally.
    platform::setQuestionHandler({});
    QString asked;
    QString preset;
    bool closedByEnter = false;
    bool lockedAfter = false;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        // Runs once the box's own event loop has started, since linkActivated below does not
        // return until the box closes.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                asked = box->text();
                preset = box->defaultButton() ? box->defaultButton()->text() : QString();
                // Return triggers the default button; the box must close from it.
                QTest::keyClick(box, Qt::Key_Return);
                closedByEnter = !box->isVisible();
                // If Return did not close the box, it is rejected anyway, so the test cannot hang
                // in its event loop.
                if (!closedByEnter)
                    box->reject();
            }
        });
        // Asks the question; the lambda above answers it while this call waits.
        emit d.lblBonTextGekuerzt->linkActivated(QStringLiteral("ersetzen"));
        lockedAfter = !d.memBonText->isEnabled();
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });

    QCOMPARE(asked, QStringLiteral("Soll der gespeicherte Bontext beim Speichern durch einen neuen Text ersetzt "
                                   "werden? Der bisherige Text geht dabei verloren."));
    // The mnemonic ampersand belongs to the button text.
    QCOMPARE(preset, QStringLiteral("&Nein"));
    QVERIFY(closedByEnter);
    QVERIFY(lockedAfter);
    QCOMPARE(shownToTheUser(), QStringLiteral("message: %1; ").arg(neustartMeldung));
    QVERIFY(readBytes(QStringLiteral("tolvaBonText.txt")) == stored);
}

void TestEinstellungen::saveKeepsEveryLine_data()
{
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<bool>("note");   // more than a receipt prints
    QStringList kurz;
    for (int i = 1; i <= 45; ++i)
        kurz << QStringLiteral("Zeile %1").arg(i);
    QStringList lang;
    for (int i = 1; i <= 300; ++i)
        lang << QStringLiteral("Zeile %1 mit etwas Text").arg(i);
    // The most the page edits: 256 KiB with every line's CR LF.
    const QString zeile = QStringLiteral("x").repeated(62);
    // 62 characters plus CR LF make 64 bytes a line. 262,144 / 64 = 4096 lines, which is exactly
    // 256 KiB.
    QStringList groesste(256 * 1024 / 64, zeile);
    QTest::newRow("45 short lines") << kurz << false;
    QTest::newRow("300 lines, more than a receipt prints") << lang << true;
    // Both longer rows exceed what a receipt prints, so the note shows while every line is still
    // saved.
    QTest::newRow("256 KiB, the most the page edits") << groesste << true;
}

// The page holds the whole text of the file, and a save writes it whole:
// no line that the cashier did not delete is dropped, whatever a receipt
// prints of it.
void TestEinstellungen::saveKeepsEveryLine()
{
    QFETCH(QStringList, zeilen);
    QFETCH(bool, note);
    // The stored file ends with CR LF; the save writes it back without the final line end.
    writeBytes(QStringLiteral("tolvaBonText.txt"), (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    // Starts as the opposite of the expected value, so a lambda that never runs fails the compare.
    bool noteShown = !note;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setFocus();
        // Typing "Neu " at the start changes the first line only, so the expected file is the
        // input with that prefix.
        d.memBonText->moveCursor(QTextCursor::Start);
        QTest::keyClicks(d.memBonText, QStringLiteral("Neu "));
        noteShown = d.lblBonTextGekuerzt->isVisible();
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });

    zeilen.first().prepend(QStringLiteral("Neu "));
    QCOMPARE(noteShown, note);
    // QVERIFY rather than QCOMPARE, so a mismatch does not print the whole 256 KiB.
    QVERIFY(readBytes(QStringLiteral("tolvaBonText.txt")) == zeilen.join(QStringLiteral("\r\n")).toLatin1());
}

void TestEinstellungen::memoBeyondBoundShowsNote_data()
{
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<QStringList>("printed");

    // One full receipt's worth of lines, each just "Zeile".
    const QStringList lines(bonTextGrenze.lines, QStringLiteral("Zeile"));
    const QString fullLine(bonTextGrenze.characters, QLatin1Char('x'));
    const QString half = fullLine.left(bonTextGrenze.characters / 2);
    QTest::newRow("200 lines") << lines << lines;
    QTest::newRow("201 lines") << lines + QStringList{"zu viel"} << lines;
    QTest::newRow("10,000 characters") << QStringList{fullLine} << QStringList{fullLine};
    // With the bound of 10,000 characters that the row names give, the two lines hold 5000 and
    // 5001. The preview drops only the last "x", so line ends do not count toward the bound.
    QTest::newRow("10,001 characters") << QStringList{half, half + QLatin1Char('x')} << QStringList{half, half};
}

// The page says when the memo holds more than a receipt prints; the preview
// prints only that much. A save writes the memo whole.
void TestEinstellungen::memoBeyondBoundShowsNote()
{
    QFETCH(QStringList, memo);
    QFETCH(QStringList, printed);
    QStringList captions;
    platform::report::setOutputSink([&](platform::report::OutputKind, const platform::report::Layout& layout) {
        captions << layout.label(QStringLiteral("QRlblBonText")).caption;
    });
    bool note = false;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setPlainText(memo.join(QLatin1Char('\n')));
        note = d.lblBonTextGekuerzt->isVisible();
        QTest::mouseClick(d.btnDruckVorschau, Qt::LeftButton);
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });
    // The note shows exactly when the preview prints less than the memo holds.
    QCOMPARE(note, memo != printed);
    QCOMPARE(captions, QStringList{printed.join(QStringLiteral("\r\n"))});
    // The whole memo is saved, the lines cut from the preview included.
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), memo.join(QStringLiteral("\r\n")).toLatin1());
}

void TestEinstellungen::saveWithoutDesignPageLeavesFiles_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("files stored") << true;
    QTest::newRow("no files") << false;
}

// An earlier opening left an edited memo and an upload behind; a save in an
// opening that never showed the design page keeps the stored files.
void TestEinstellungen::saveWithoutDesignPageLeavesFiles()
{
    QFETCH(bool, stored);
    const QByteArray storedLogo = encoded(solid(QSize(20, 5), Qt::red), "BMP");
    if (stored) {
        writeBytes(QStringLiteral("tolvaBonText.txt"), "Gespeichert\r\n");
        writeBytes(QStringLiteral("logo.bmp"), storedLogo);
    }
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(8, 8), Qt::blue), "BMP"));
    m_desk->open([this](Einstellungen& d) {
        showDesignPage(d);
        d.memBonText->setPlainText(QStringLiteral("Entwurf"));
        m_desk->upload(d, QStringLiteral("neu.bmp"));
        // Back on the first page before closing, so the next opening starts there and never shows
        // the design page.
        d.pcMain->setCurrentWidget(d.tsSeite1);
        QTest::mouseClick(d.bbtnSchließen, Qt::LeftButton);
    });
    // This opening's save must leave the files as they were, despite the draft and upload the last
    // opening left behind.
    m_desk->open([](Einstellungen& d) {
        QCOMPARE(d.pcMain->currentWidget(), d.tsSeite1);
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });
    QCOMPARE(m_desk->messages, QStringList{neustartMeldung});
    // With no stored files, the save makes neither file.
    QCOMPARE(readBytes(QStringLiteral("tolvaBonText.txt")), stored ? QByteArray("Gespeichert\r\n") : QByteArray());
    QCOMPARE(QFile::exists(QStringLiteral("tolvaBonText.txt")), stored);
    QCOMPARE(readBytes(QStringLiteral("logo.bmp")), stored ? storedLogo : QByteArray());
    QCOMPARE(QFile::exists(QStringLiteral("logo.bmp")), stored);
}

void TestEinstellungen::upload_data()
{
    QTest::addColumn<QString>("file");   // empty: the dialog is cancelled
    QTest::addColumn<QByteArray>("content");
    // QFile::resize cuts the file or extends it with zero bytes.
    QTest::addColumn<qint64>("length");   // the file cut or, with a hole of zeros, grown to it; 0: as content
    QTest::addColumn<QSize>("picture");   // after the upload
    QTest::addColumn<QString>("error");   // %1: the file's path

    const QSize before(30, 6);
    const QImage neu = solid(QSize(12, 4), Qt::green);
    const QByteArray bitmap = encoded(neu, "BMP");
    const QString keinBild = QStringLiteral("Die Datei %1 ist kein gültiges Bild.");
    const QString zuGross = QStringLiteral("Das Bild %1 ist mit %2 × %3 Bildpunkten zu groß, um es zu laden; möglich "
                                           "sind höchstens 30 Millionen Bildpunkte.");
    // A picture whose header says 20,000 x 20,000 pixels, cut after it.
    const QByteArray riesig("P6\n20000 20000\n255\n");
    // A phone's photo saved as a 24-bit bitmap: 36 MB.
    const QByteArray foto = encoded(solid(QSize(4000, 3000), Qt::green, QImage::Format_RGB888), "BMP");
    // Cancelling keeps the 30 × 6 picture and shows no error.
    QTest::newRow("cancelled") << QString() << QByteArray() << qint64(0) << before << QString();
    QTest::newRow("bitmap") << QStringLiteral("neu.bmp") << bitmap << qint64(0) << neu.size() << QString();
    QTest::newRow("png by its extension") << QStringLiteral("neu.png") << encoded(neu, "PNG") << qint64(0) << neu.size()
                                          << QString();
    // The extension decides how the file is read, so PNG bytes named .bmp are no valid picture.
    QTest::newRow("png named as a bitmap") << QStringLiteral("falsch.bmp") << encoded(neu, "PNG") << qint64(0) << before
                                           << keinBild;
    // Ten bytes cut from the pixel data make the whole bitmap invalid.
    QTest::newRow("truncated bitmap") << QStringLiteral("kaputt.bmp") << bitmap << qint64(bitmap.size() - 10) << before
                                      << keinBild;
    QTest::newRow("unknown extension") << QStringLiteral("bild.xyz") << bitmap << qint64(0) << before << keinBild;
    // No content is written, so the chosen file does not exist.
    QTest::newRow("missing file") << QStringLiteral("fehlt.bmp") << QByteArray() << qint64(0) << before << keinBild;
    // A phone's photo becomes a logo of a million pixels, of the same shape.
    QTest::newRow("4000 x 3000 png") << QStringLiteral("foto.png") << encoded(solid(QSize(4000, 3000), Qt::green), "PNG")
                                     << qint64(0) << QSize(1154, 866) << QString();
    // Scaled to 1154 × 866 = 999,364 pixels, which keeps the 4:3 shape. 1155 × 866 would already
    // be 1,000,230, over a million.
    QTest::newRow("8000 x 6000 jpeg, scaled while read")
        << QStringLiteral("foto.jpg") << encoded(solid(QSize(8000, 6000), Qt::green, QImage::Format_Grayscale8), "JPEG")
        << qint64(0) << QSize(1154, 866) << QString();
    // 4000 × 3000 × 3 bytes is 36,000,000 bytes of pixel data; it is scaled like the PNG.
    QTest::newRow("4000 x 3000 bitmap, 36 MB") << QStringLiteral("foto.bmp") << foto << qint64(0) << QSize(1154, 866)
                                               << QString();
    // Ten bytes short of the full length, the 36 MB bitmap is refused rather than partly loaded.
    QTest::newRow("4000 x 3000 bitmap cut short") << QStringLiteral("foto.bmp") << foto << qint64(foto.size() - 10)
                                                  << before << keinBild;
    // 15 MB of 1-bit pixels, but 121 million of them.
    QTest::newRow("1-bit bitmap of 11000 x 11000")
        << QStringLiteral("strich.bmp") << monoBitmapHeader(11000, 11000) << monoBitmapSize(11000, 11000) << before
        << zuGross.arg(QStringLiteral("%1"), QStringLiteral("11000"), QStringLiteral("11000"));
    // Only the 62-byte header is written; the length column grows the file with zeros to the full
    // 15,136,062 bytes. Both this row and the 20,000 × 20,000 picture below exceed 30 million
    // pixels (121 and 400 million) and are refused by their headers.
    QTest::newRow("picture too large to load") << QStringLiteral("riesig.ppm") << riesig << qint64(0) << before
                                               << zuGross.arg(QStringLiteral("%1"), QStringLiteral("20000"),
                                                              QStringLiteral("20000"));
}

void TestEinstellungen::upload()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(qint64, length);
    QFETCH(QSize, picture);
    QFETCH(QString, error);
    if (!content.isNull())
        writeBytes(file, content);
    // Only rows with a length change the file's size; 0 leaves it as written.
    if (length > 0)
        QVERIFY(QFile::resize(file, length));
    // Absolute, because the chooser answers with it and the error text names it.
    const QString path = file.isEmpty() ? QString() : QDir::current().filePath(file);
    QSize after;
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        // A known 30 × 6 picture, so that a failed or cancelled upload can be seen to keep it.
        d.imgBonLogo->setPicture(solid(QSize(30, 6), Qt::gray));
        // An empty path stands for a cancelled dialog.
        m_desk->chosenPicture = path.isEmpty() ? std::nullopt : std::optional(path);
        QTest::mouseClick(d.btnLogoUpload, Qt::LeftButton);
        after = d.imgBonLogo->picture().size();
    });
    // Only bitmaps are offered, yet PNG and JPEG files chosen anyway load by their extension.
    QCOMPARE(m_desk->filters, QStringList{"Bitmaps (*.bmp)"});
    QCOMPARE(after, picture);
    QCOMPARE(m_desk->errors, error.isEmpty() ? QStringList{} : QStringList{error.arg(path)});
    QVERIFY(!QFile::exists(QStringLiteral("logo.bmp")));   // nothing written before a save
}

void TestEinstellungen::logoMassKeepsTheBound_data()
{
    QTest::addColumn<QSize>("bild");
    QTest::addColumn<QSize>("logo");
    // The short side is already 1, so the long side alone is cut to a million.
    QTest::newRow("4,000,000 x 1") << QSize(4000000, 1) << QSize(1000000, 1);
    QTest::newRow("1 x 4,000,000") << QSize(1, 4000000) << QSize(1, 1000000);
    // Keeping the 1.5 million to 1 shape at a million pixels would need about 1,224,745 × 0.8. The
    // short side cannot fall below one pixel, so it becomes 1 and the long side 1,000,000.
    QTest::newRow("3,000,000 x 2") << QSize(3000000, 2) << QSize(1000000, 1);
}

// A picture too narrow to keep its shape at a million pixels keeps one pixel
// on its short side and gives way on its long side.
void TestEinstellungen::logoMassKeepsTheBound()
{
    QFETCH(QSize, bild);
    QFETCH(QSize, logo);
    QCOMPARE(logoMass(bild), logo);
}

void TestEinstellungen::uploadedPictureSavedAsBitmap_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // Small enough to be saved unscaled, so the transparent corner can be checked below.
    QTest::newRow("png with transparency") << "neu.png" << QSize(6, 3);
    QTest::newRow("4000 x 3000 png") << "foto.png" << QSize(4000, 3000);
    QTest::newRow("4000 x 3000 jpeg") << "foto.jpg" << QSize(4000, 3000);
}

// A picture of another format reaches the logo file as a bitmap that every
// reader of the logo loads: a photo scaled down, its shape kept, and
// transparent parts on white, as on the receipt paper.
void TestEinstellungen::uploadedPictureSavedAsBitmap()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    // ARGB32 so the PNG keeps an alpha channel; JPEG drops it.
    QImage neu = solid(size, QColor(0, 0, 255), QImage::Format_ARGB32);
    // Only the top-left pixel is transparent; the bottom-right stays blue for the colour check.
    neu.setPixelColor(0, 0, Qt::transparent);
    // The suffix in capitals serves as the format name Qt's image writer takes.
    writeBytes(file, encoded(neu, QFileInfo(file).suffix().toUpper().toLatin1()));
    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        m_desk->upload(d, file);
        QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
    });
    QVERIFY(m_desk->errors.isEmpty());
    // The saved logo stays below the size limit for bitmap files that the platform code sets.
    QVERIFY(QFileInfo(QStringLiteral("logo.bmp")).size() < platform::maxBitmapFileBytes);
    platform::report::Image logo;
    QVERIFY(logo.loadFromBmp(QStringLiteral("logo.bmp")));
    QVERIFY(qint64(logo.picture.width()) * logo.picture.height() <= 1000000);
    // The shape is kept to within 0.01 of the picture's width-to-height ratio.
    QVERIFY(qAbs(double(logo.picture.width()) / logo.picture.height() - double(size.width()) / size.height()) < 0.01);
    // Only an unscaled PNG has its transparent pixel still at (0, 0), and it must be white there.
    if (logo.picture.size() == size && file.endsWith(QLatin1String(".png")))
        QCOMPARE(logo.picture.pixelColor(0, 0), QColor(Qt::white));
    // A tolerance of 8 allows for scaling and JPEG loss in the blue channel.
    QVERIFY(qAbs(logo.picture.pixelColor(logo.picture.width() - 1, logo.picture.height() - 1).blue() - 255) < 8);
}

void TestEinstellungen::preview_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("withLogo");
    QTest::addColumn<QString>("memberCaption");   // tells the two layouts apart

    // A 58 mm receipt uses the short caption, which tells the two layouts apart.
    QTest::newRow("58 chosen, text and logo") << true << QStringLiteral("Danke\nTschüss") << true
                                              << QStringLiteral("Mitgliedsnr.");
    QTest::newRow("80, empty memo and image") << false << QString() << false << QStringLiteral("Mitgliedsnummer");
}

void TestEinstellungen::preview()
{
    QFETCH(bool, narrow);
    QFETCH(QString, memo);
    QFETCH(bool, withLogo);
    QFETCH(QString, memberCaption);
    // Collects each preview's layout; a printed output instead of a preview fails inside the sink.
    QList<platform::report::Layout> previews;
    // Read inside the sink, so it shows the width in force while the preview was made.
    int widthDuringPreview = 0;
    platform::report::setOutputSink([&](platform::report::OutputKind kind, const platform::report::Layout& layout) {
        QCOMPARE(kind, platform::report::OutputKind::Preview);
        previews << layout;
        // The preview sets the global roll width to the button pressed for its run and restores it
        // afterwards (checked below).
        widthDuringPreview = einstellungen_BonGroesse;
    });
    writeBytes(QStringLiteral("neu.bmp"), encoded(solid(QSize(12, 4), Qt::green), "BMP"));
    einstellungen_BonGroesse = 80;

    m_desk->open([&](Einstellungen& d) {
        showDesignPage(d);
        if (narrow)
            press(d, {"btnBonGroesse58"});
        d.memBonText->setPlainText(memo);
        if (withLogo)
            m_desk->upload(d, QStringLiteral("neu.bmp"));
        QTest::mouseClick(d.btnDruckVorschau, Qt::LeftButton);
    });

    QCOMPARE(previews.size(), 1);
    const platform::report::Layout& bon = previews[0];
    QCOMPARE(bon.page.width, narrow ? 58.0 : 80.0);
    // 58 during the preview, while the stored value is 80 again afterwards.
    QCOMPARE(widthDuringPreview, narrow ? 58 : 80);
    QCOMPARE(bon.label(QStringLiteral("QRlblMitgliedsnummer")).caption, memberCaption);
    QCOMPARE(bon.label(QStringLiteral("QRlblBonText")).caption, QString(memo).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    const QImage& logo = bon.image(QStringLiteral("QRIMGLogo")).picture;
    // An empty image gives no logo in the preview, not a built-in default.
    QCOMPARE(logo.isNull(), !withLogo);   // no built-in logo either
    if (withLogo)
        QCOMPARE(logo.size(), QSize(12, 4));
    // The pressed 58 is not kept: only a save changes the width.
    QCOMPARE(einstellungen_BonGroesse, 80);
    QVERIFY(!QFile::exists(einstellungsDatei()));
}

void TestEinstellungen::failedPreviewRestoresWidth()
{
    // Every preview fails as a missing printer would.
    platform::report::setOutputSink([](platform::report::OutputKind, const platform::report::Layout&) {
        throw platform::DeskError(QStringLiteral("Kein Drucker"));
    });
    einstellungen_BonGroesse = 80;
    m_desk->open([](Einstellungen& d) {
        press(d, {"btnBonGroesse58"});
        QTest::mouseClick(d.btnDruckVorschau, Qt::LeftButton);
        QVERIFY(d.isVisible());
    });
    // The error text reaches the user with a full stop appended.
    QCOMPARE(m_desk->errors, QStringList{"Kein Drucker."});
    // The width is restored even when the preview throws.
    QCOMPARE(einstellungen_BonGroesse, 80);
}

void TestEinstellungen::fitting_data()
{
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QRect>("outer");

    // The dialog is 734 × 677 and centred in the work area. (1920 − 734) / 2 = 593 and (1040 −
    // 677) / 2 = 181.5, rounded to 182.
    QTest::newRow("1920x1040") << QSize(1920, 1040) << 0 << QRect(593, 182, 734, 677);   // 181.5 to even
    QTest::newRow("999x728") << QSize(999, 728) << 0 << QRect(132, 26, 734, 677);        // 132.5, 25.5
    QTest::newRow("999x730 tablet") << QSize(999, 730) << 1 << QRect(132, 26, 734, 677); // half width 500 not taken
    // A work area lower than 677 lets the height drop to 600, at y = 0. The x stays (800 − 734) /
    // 2 = 33.
    QTest::newRow("800x600") << QSize(800, 600) << 0 << QRect(33, 0, 734, 600);          // minimum drops to 600
    QTest::newRow("800x600 tablet") << QSize(800, 600) << 1 << QRect(33, 0, 734, 600);
    // (2560 − 734) / 2 = 913 across.
    QTest::newRow("2560x1400 tablet") << QSize(2560, 1400) << 1 << QRect(913, 362, 734, 677);   // 362.5 to even
}

void TestEinstellungen::fitting()
{
    QFETCH(QSize, workArea);
    QFETCH(int, layout);
    QFETCH(QRect, outer);
    // Set before opening, so the fitting at showing time sees this area.
    DeskWindows::setWorkArea(QRect(QPoint(0, 0), workArea));
    einstellungen_aufloesungModus = layout;
    QRect shown, activated;
    m_desk->open([&](Einstellungen& d) {
        shown = d.frameGeometry();
        // A second fitting on activation must leave the frame exactly where showing put it.
        d.FormActivate();
        activated = d.frameGeometry();
        // The page control fills the dialog, less the 86-pixel button panel and a margin of 6 in
        // each direction.
        QCOMPARE(d.pcMain->height(), d.height() - 86 - 6);
        QCOMPARE(d.pcMain->width(), d.width() - 6);
    });
    QCOMPARE(shown, outer);
    QCOMPARE(activated, outer);
}

// Without a frame the first fitting asks for 86 + 546 = 632, gets the
// minimum 677, and the page control grows to 585; later fittings ask for
// 86 + 585 = 671 and get 677 again.
void TestEinstellungen::tabletFittingFromDesignSize()
{
    einstellungen_aufloesungModus = 1;
    Einstellungen dialog;
    // A dialog made on the stack is fitted at once, without being shown by the desk.
    QCOMPARE(dialog.size(), QSize(734, 677));
    dialog.ensurePolished();   // the parts are built in the size the fitting gave
    QCOMPARE(dialog.pcMain->height(), 585);
    // The button panel sits at 677 − 86 = 591 and spans the full width.
    QCOMPARE(dialog.pnlButtonUnten->geometry(), QRect(0, 591, 734, 86));
    dialog.FormActivate();
    QCOMPARE(dialog.size(), QSize(734, 677));
    QCOMPARE(dialog.pcMain->height(), 585);
}

// A dialog made taller than its minimum loses the page control's margins at
// every fitting, until the minimum stops it.
void TestEinstellungen::tallerDialogShrinksBySixPerFitting()
{
    QList<int> heights;
    m_desk->open([&](Einstellungen& d) {
        // The frame's extra height, so that the resize below makes the outer height exactly 700.
        const int frame = d.frameGeometry().height() - d.height();
        // 700 is 23 above the minimum of 677, so several fittings are needed to reach it.
        d.resize(d.width(), 700 - frame);
        for (int fitting = 0; fitting < 6; ++fitting) {
            d.FormActivate();
            heights << d.frameGeometry().height();
        }
    });
    // Each fitting takes 6 from 700 until 682. 682 − 6 = 676 would be below 677, so the minimum
    // holds from there on.
    QCOMPARE(heights, (QList<int>{694, 688, 682, 677, 677, 677}));
}

void TestEinstellungen::touchKeyboardOnClicks_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("memo");
    QTest::addColumn<QList<Call>>("calls");   // after two clicks

    // Each click on a field in the tablet layout closes the keyboard and starts it again, so two
    // clicks give four calls.
    const QList<Call> twice{Call::Close, Call::Start, Call::Close, Call::Start};
    QTest::newRow("desktop, purpose text") << 0 << false << QList<Call>{};
    QTest::newRow("desktop, receipt text") << 0 << true << QList<Call>{};
    // Layout 2 behaves as the desktop layout: no keyboard calls.
    QTest::newRow("layout 2 counts as desktop") << 2 << false << QList<Call>{};
    QTest::newRow("tablet, purpose text") << 1 << false << twice;
    QTest::newRow("tablet, receipt text") << 1 << true << twice;
}

void TestEinstellungen::touchKeyboardOnClicks()
{
    QFETCH(int, layout);
    QFETCH(bool, memo);
    QFETCH(QList<Call>, calls);
    einstellungen_aufloesungModus = layout;
    m_desk->open([&](Einstellungen& d) {
        if (memo)
            showDesignPage(d);
        // Clicks into the plain-text memo land on its viewport, which receives the mouse events.
        QWidget* field = memo ? d.memBonText->viewport() : static_cast<QWidget*>(d.edtUeberweisungsText);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::mouseClick(field, Qt::LeftButton);
        // The right-click on the other field adds no call, so the list holds only the two left
        // clicks.
        QTest::mouseClick(memo ? static_cast<QWidget*>(d.edtUeberweisungsText) : d.memBonText->viewport(),
                          Qt::RightButton);   // not a click
    });
    QCOMPARE(m_desk->keyboard, calls);
}

void TestEinstellungen::touchKeyboardClosedOnLeaving_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QList<Call>>("calls");

    for (const int layout : {0, 1}) {
        const char* name = layout == 1 ? "tablet" : "desktop";
        // Save and the close button each close the keyboard once in either layout.
        QTest::addRow("%s, save", name) << layout << QStringLiteral("save") << QList<Call>{Call::Close};
        QTest::addRow("%s, close button", name) << layout << QStringLiteral("close") << QList<Call>{Call::Close};
    }
    // Closing with the close box leaves the keyboard alone.
    QTest::newRow("desktop, close box") << 0 << QStringLiteral("close box") << QList<Call>{};
}

void TestEinstellungen::touchKeyboardClosedOnLeaving()
{
    QFETCH(int, layout);
    QFETCH(QString, way);
    QFETCH(QList<Call>, calls);
    einstellungen_aufloesungModus = layout;
    m_desk->open([&](Einstellungen& d) {
        if (way == QStringLiteral("save"))
            QTest::mouseClick(d.bbtnEinstellungenSpeichern, Qt::LeftButton);
        else if (way == QStringLiteral("close"))
            QTest::mouseClick(d.bbtnSchließen, Qt::LeftButton);
        else
            d.close();
        // Each way must leave the dialog closed.
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(m_desk->keyboard, calls);
    // Only the save writes the settings file; closing by either other way writes nothing.
    QCOMPARE(QFile::exists(einstellungsDatei()), way == QStringLiteral("save"));
}

QTEST_MAIN(TestEinstellungen)
#include "tst_einstellungen.moc"
