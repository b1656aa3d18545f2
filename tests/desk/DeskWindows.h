// A started desk for window tests: a fresh working folder, the stand-in
// payment library answering from a configuration file there, the windows
// created in their start-up order, and the seams that take the user's part.
// Everything is put back when the fixture goes.
#pragma once

#include "core/UnitDialog.h"
#include "core/UnitTcUtils.h"
#include "dailyreport/unitTagesberichtDrucken.h"
#include "desk/DayFile.h"
#include "desk/unitEingabeDesktop.h"
#include "desk/unitEingabeTablet.h"
#include "desk/unitHaupt.h"
#include "platform/DeskError.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Screens.h"
#include "platform/SystemLocale.h"
#include "platform/report/Output.h"
#include "TestFiles.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

struct DeskWindows {
    // The work area the screen reports unless a test sets another.
    static inline const QRect standardWorkArea{0, 0, 1920, 1040};

    DeskWindows()
    {
        QDir::setCurrent(dir.path());
        qputenv("RIZUZURUZ_SIM", QFile::encodeName(dir.filePath(QStringLiteral("sim.cfg"))));
        qputenv("RIZUZURUZ_SIM_LOG", QFile::encodeName(dir.filePath(QStringLiteral("calls.log"))));
        platform::SystemLocale::setCurrent(platform::SystemLocale::german());
        setWorkArea(standardWorkArea);
        writeLibrary(QString());

        platform::setModalHandler([this](QDialog& window) {
            modalWindows << &window;
            return onModal ? onModal(window) : int(QDialog::Rejected);
        });
        platform::setQuestionHandler([this](const QString& text) {
            questions << text;
            return answerYes;
        });
        platform::setErrorPresenter([this](const QString& text) { errors << text; });
        platform::report::setOutputSink([this](platform::report::OutputKind, const platform::report::Layout&) {
            ++reports;
        });

        formHaupt = new TformHaupt;
        formDialog = new TformDialog;
        formTagesberichtDrucken = new TformTagesberichtDrucken;
        formEingabeDesktop = new TformEingabeDesktop;
        formEingabeTablet = new TformEingabeTablet;
        clearCalls(); // the start-up's own library call
    }

    ~DeskWindows()
    {
        delete formEingabeTablet;
        delete formEingabeDesktop;
        delete formTagesberichtDrucken;
        delete formDialog;
        delete formHaupt;
        formEingabeTablet = nullptr;
        formEingabeDesktop = nullptr;
        formTagesberichtDrucken = nullptr;
        formDialog = nullptr;
        formHaupt = nullptr;
        ausstehendeZeilenVergessen();
        transaktionFile.reset();

        platform::setModalHandler({});
        platform::setQuestionHandler({});
        platform::setErrorPresenter({});
        platform::report::setOutputSink({});
        platform::Screens::setFake(std::nullopt);
        qunsetenv("RIZUZURUZ_SIM");
        qunsetenv("RIZUZURUZ_SIM_LOG");
        QDir::setCurrent(QDir::tempPath());
    }

    DeskWindows(const DeskWindows&) = delete;
    DeskWindows& operator=(const DeskWindows&) = delete;

    static void setWorkArea(const QRect& workArea)
    {
        platform::Screens::setFake(platform::ScreenLayout{workArea, {QSize(workArea.right() + 1, workArea.bottom() + 1)}});
    }

    // Replaces the library's configuration; written to a new file, so the
    // library sees the change even within the same second.
    void writeLibrary(const QString& config)
    {
        QSaveFile file(dir.filePath(QStringLiteral("sim.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config.toUtf8());
        QVERIFY(file.commit());
    }

    // The library's calls since the last clearCalls(), one line each.
    QStringList calls() const
    {
        return readCallLog(dir.filePath(QStringLiteral("calls.log")));
    }

    void clearCalls() { QFile::remove(dir.filePath(QStringLiteral("calls.log"))); }

    QTemporaryDir dir;

    // Every modal showing, in order; onModal plays the user (by default it
    // shows nothing and returns at once).
    QList<QDialog*> modalWindows;
    std::function<int(QDialog&)> onModal;

    // The exit question: the texts asked and the answer given.
    QStringList questions;
    bool answerYes = false;

    QStringList errors; // standard error messages
    int reports = 0;    // print jobs and previews
};
