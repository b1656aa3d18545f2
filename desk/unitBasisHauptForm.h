// Base of the main window: the panels, the login, configuration and close
// buttons, and the handlers of the last two.
#pragma once

#include <QMargins>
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
    // Design values that the main window shares with its base.
    static constexpr int grosseButtonHoehe = 151;
    static constexpr QMargins basisRand{3, 3, 3, 3};

    // Puts a button into the bottom row: top 3, height 145; the layout routine
    // sets its left and width.
    static void inUntereReihe(QWidget* button);

    // A main-window button: caption above its 48 x 48 picture, or the picture alone.
    static platform::BitmapButton* createButton(QWidget* parent, const char* name, const QString& caption,
                                                const QString& glyph, int fontPixels);

    // The window's docking, and the stacking inside pnlBasis.
    platform::DockLayout* fensterLayout;
    platform::DockLayout* basisLayout;
};
