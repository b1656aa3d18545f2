// The shared message window: orange, one OK button, shown by Dialog only.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class TformDialog : public QDialog {
    Q_OBJECT
public:
    explicit TformDialog(QWidget* parent = nullptr);

    QPushButton* btn_okk;
    QLabel* lblMeldung;
    QTimer* TimerClose;
    qint32 IDmonitor = 0;   // 1: centre on the second monitor
    qint32 TimerSec = 0;    // seconds until the window closes by itself; below 1: never

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void TimerCloseTimer();
    void FormClose();
};

extern TformDialog* formDialog;
