// Base of the main window: the panels, the login, configuration and close
// buttons, and the handlers of the last two.
#pragma once

#include <QWidget>

namespace platform {
class BitmapButton;
class DockLayout;
class Panel;
}

class TformBasisHauptForm : public QWidget {
    Q_OBJECT
public:
    explicit TformBasisHauptForm(QWidget* parent = nullptr);

    platform::Panel* pnlOben;
    platform::Panel* pnlUnten;
    platform::Panel* pnlBasis;
    platform::BitmapButton* btnAnmelden;
    platform::BitmapButton* btnKonfigNeu;
    platform::BitmapButton* btnAbbrechen;
    platform::Panel* pnlUntenMenu;

    void btnAbbrechenClick();
    void btnKonfigNeuClick();

protected:
    // A main-window button: caption above its 48 x 48 picture, or the picture alone.
    static platform::BitmapButton* createButton(QWidget* parent, const char* name, const QString& caption,
                                                const QString& glyph, int fontPixels);

    // The window's docking, and the stacking inside pnlBasis.
    platform::DockLayout* fensterLayout;
    platform::DockLayout* basisLayout;
};
