/*
 * Sets up the first instance: it registers the custom event type that a second start triggers,
 * creates every window in a fixed order, and shows the main window. registerActivationMessage must
 * run before postActivationMessage, which builds events of that type. createWindows must run
 * before showMainWindow, which dereferences formHaupt.
 */
#include "core/Startup.h"

#include "core/UnitDialog.h"
#include "dailyreport/unitTagesberichtDrucken.h"
#include "desk/unitEingabeDesktop.h"
#include "desk/unitEingabeTablet.h"
#include "desk/unitHaupt.h"
#include "platform/Fonts.h"
#include "platform/Language.h"
#include "settings/unitTolvaPayEinstellungen.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void registerActivationMessage()
{
    // The type is chosen at run time, so ActivationMessage holds no valid event type until this
    // has run.
    ActivationMessage = QEvent::registerEventType();
}

void postActivationMessage()
{
    // Each window gets its own heap event; the event queue takes ownership of it.
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(ActivationMessage)));
}

void createWindows()
{
    // Comes before any window is constructed.
    platform::installGermanQtTexts();
    formHaupt = new TformHaupt;   // its creation loads the settings first
    formDialog = new TformDialog;
    formRizuzUruzEinstellungen = new TformRizuzUruzEinstellungen;
    formTagesberichtDrucken = new TformTagesberichtDrucken;
    formEingabeDesktop = new TformEingabeDesktop;
    formEingabeTablet = new TformEingabeTablet;
}

void showMainWindow()
{
    formHaupt->show();
    platform::registerDesignFonts();
}
