// The daily-report window: a day chosen on a month calendar, and the report of
// that day's payments, read from its day file and printed on the roll.
#pragma once

#include "platform/report/Layout.h"

#include <QDateTime>
#include <QDialog>

#include <optional>

namespace platform {
class BitmapButton;
class MonthCalendar;
class Panel;
}

class TformTagesberichtDrucken : public QDialog {
    Q_OBJECT
public:
    explicit TformTagesberichtDrucken(QWidget* parent = nullptr);

    platform::BitmapButton* btnAbbrechen;
    platform::BitmapButton* btnTagesberichtDrucken;
    platform::MonthCalendar* ADVSCALDatum;
    platform::Panel* Panel1;

    void FormCreate();
    void ADVSCALDatumChange();
    void btnAbbrechenClick();
    void btnTagesberichtDruckenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void zentrieren();

    // Reads the day file of `tag` into the prepared layout and prints or
    // previews it; true when a report was produced.
    bool tagesBerichtDrucken(const QDateTime& tag);

    // The layout of the report in production, from its creation by the print
    // handler to that handler's end on every path; empty between two presses.
    std::optional<platform::report::Layout> ReportTagesbericht;
};

extern TformTagesberichtDrucken* formTagesberichtDrucken;
