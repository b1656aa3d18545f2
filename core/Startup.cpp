#include "core/Startup.h"

#include "core/UnitDialog.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

// The number of the activation message; the main window's answer compares with it.
int ActivationMessage = 0;

void registerActivationMessage()
{
    ActivationMessage = QEvent::registerEventType();
}

void postActivationMessage()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(ActivationMessage)));
}

void createWindows()
{
    platform::registerDesignFonts();
    formDialog = new TformDialog;
}
