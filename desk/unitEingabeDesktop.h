// The entry window of the desktop layout: a normal window, centred on the
// screen each time it is shown.
#pragma once

#include "desk/unitBasisEingabe.h"

class TformEingabeDesktop : public TformBasisEingabe {
    Q_OBJECT
public:
    explicit TformEingabeDesktop(QWidget* parent = nullptr);

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void zentrieren();
};

extern TformEingabeDesktop* formEingabeDesktop;
