// The baseline of the start-up benchmark: the least a Qt Widgets program does
// to show a window, one window of the main window's size with a button.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(414, 636);
    QPushButton button(QStringLiteral("Anmelden"), &window);
    button.setGeometry(3, 3, 408, 151);
    window.show();
    return app.exec();
}
