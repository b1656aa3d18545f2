// The entry window of the tablet layout: borderless at the screen's top-left
// corner, taking the size of the work area.
#pragma once

#include "desk/unitBasisEingabe.h"

class TformEingabeTablet : public TformBasisEingabe {
    Q_OBJECT
public:
    explicit TformEingabeTablet(QWidget* parent = nullptr);

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TformEingabeTablet* formEingabeTablet;
