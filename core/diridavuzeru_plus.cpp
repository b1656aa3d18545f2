// Program entry: one instance per user session. A second start hands the
// activation message to the running instance and ends without a window; the
// first instance creates its windows and runs the event loop until the main
// window closes.
#include "core/Startup.h"
#include "desk/unitHaupt.h"

#include "platform/SingleInstance.h"
#include "platform/WindowSystem.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::askForPlatform(); // before Qt picks one itself
    QApplication app(argc, argv);
    registerActivationMessage();

    platform::SingleInstance instance(instanceName);
    if (!instance.isFirst()) {
        instance.sendActivation();
        return 0;
    }

    QObject::connect(&instance, &platform::SingleInstance::activationReceived, &app, postActivationMessage);
    createWindows();
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(formHaupt, &TformHaupt::hauptFormClosed, &app, &QCoreApplication::quit);
    showMainWindow();
    return app.exec();
}
