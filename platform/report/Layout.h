#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace platform {
struct SystemLocale;
}

// A small report engine: a layout is plain data in millimetres, filled by
// item name and rendered by one routine (see Output.h).
namespace platform::report {

enum class Align { Left, Right, Centre };

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
};

// A rectangle in millimetres from the band's top-left corner.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The paper, in millimetres. The band starts at the top and left margins; the
// printable length of a page is its length less the top and bottom margins.
struct Page {
    double width = 80;
    double length = 297;
    double topMargin = 0;
    double bottomMargin = 0;
    double leftMargin = 0;
    double rightMargin = 0;
};

// The one title band: printed once, white, at least its design height high.
struct Band {
    double width = 0;
    double height = 0;
};

enum class LabelSizing {
    FitText,   // one line per caption line; the width follows the text, the height stays
    WrapGrow,  // fixed width, wraps at blanks, grows downward with its text
};

struct Label {
    QString name{};
    // FitText: the edge that stays put while the width follows the text: the
    // left edge, the right edge or the centre, by alignment.
    // WrapGrow: the left edge of the fixed box.
    double x = 0;
    double top = 0;
    double width = 0;       // WrapGrow only
    double height = 4.5;    // the design height; a label never shrinks below it
    Align alignment = Align::Left;
    std::optional<Font> font{};   // unset: the layout's report font
    QString caption{};            // CR LF (or a lone CR or LF) starts a new line
    LabelSizing sizing = LabelSizing::FitText;
};

enum class MemoSizing {
    Fixed,    // keeps its box: long lines wrap, what does not fit is cut off
    Stretch,  // grows downward with its lines, wrapped within its width
};

// Where a memo's white background lies.
enum class MemoBackground {
    Box,    // the whole box: it hides what earlier items drew there
    Lines,  // behind the text of each line only, as text drawn opaque: what
            // earlier items drew beside its lines stays
};

struct Memo {
    QString name{};
    Box box{};
    Align alignment = Align::Left;
    std::optional<Font> font{};
    QStringList lines{};
    MemoSizing sizing = MemoSizing::Fixed;
    MemoBackground background = MemoBackground::Box;
};

enum class ImageMode {
    Stretch,        // stretched to fill the box
    CentreStretch,  // centred and stretched to the box: it fills the box too
};

struct Image {
    QString name{};
    Box box{};
    ImageMode mode = ImageMode::Stretch;
    QImage picture{};   // a null picture prints nothing

    // Loads a Windows bitmap file (readBitmapFile); on any failure (missing,
    // unreadable, too large, not a bitmap, broken) the picture stays as it
    // was and false is returned.
    bool loadFromBmp(const QString& path);
};

// Prints the moment of printing as momentText() gives it, sized like a label
// whose width follows its text.
struct DateTimeField {
    QString name{};
    double x = 0;           // left edge, right edge or centre, by alignment
    double top = 0;
    double height = 4.5;
    Align alignment = Align::Left;
    std::optional<Font> font{};
};

using Item = std::variant<Label, Memo, Image, DateTimeField>;

struct Layout {
    Page page{};
    Font font{};            // the report font
    Band band{};
    std::vector<Item> items{};   // in print order: a later item covers an earlier one

    // Lookup by item name; a missing name, or an item of another kind,
    // raises DeskError.
    Label& label(const QString& name);
    Memo& memo(const QString& name);
    Image& image(const QString& name);
    DateTimeField& dateTimeField(const QString& name);
    const Label& label(const QString& name) const;
    const Memo& memo(const QString& name) const;
    const Image& image(const QString& name) const;
    const DateTimeField& dateTimeField(const QString& name) const;

    const Font& fontOf(const std::optional<Font>& own) const { return own ? *own : font; }
};

// The short date, a blank and the long time of the locale; at exactly
// midnight the time is left off.
QString momentText(const QDateTime& moment, const SystemLocale& locale);

} // namespace platform::report
