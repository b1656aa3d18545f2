/*
 * Looks up layout items by name and kind, loads a bitmap file into an image item, and formats the
 * moment of printing as locale text; the lookups back the accessors that fill a layout before
 * output.
 */
#include "platform/report/Layout.h"

#include "platform/Bitmap.h"
#include "platform/DeskError.h"
#include "platform/SystemLocale.h"

#include <utility>

namespace platform::report {

namespace {

// Scans items in print order and returns the first of kind T with this name; a same-named item of
// another kind is skipped, and no match throws.
template <typename T>
const T& findItem(const std::vector<Item>& items, const QString& name)
{
    for (const Item& item : items) {
        const T* found = std::get_if<T>(&item);
        if (found && found->name == name)
            return *found;
    }
    throw DeskError(QStringLiteral("Das Berichtselement %1 fehlt.").arg(name));
}

template <typename T>
T& findItem(std::vector<Item>& items, const QString& name)
{
    // The items themselves are not const here, so casting the shared const result back is sound.
    return const_cast<T&>(findItem<T>(std::as_const(items), name));
}

} // namespace

Label& Layout::label(const QString& name) { return findItem<Label>(items, name); }
Memo& Layout::memo(const QString& name) { return findItem<Memo>(items, name); }
Image& Layout::image(const QString& name) { return findItem<Image>(items, name); }
DateTimeField& Layout::dateTimeField(const QString& name) { return findItem<DateTimeField>(items, name); }
const Label& Layout::label(const QString& name) const { return findItem<Label>(items, name); }
const Memo& Layout::memo(const QString& name) const { return findItem<Memo>(items, name); }
const Image& Layout::image(const QString& name) const { return findItem<Image>(items, name); }
const DateTimeField& Layout::dateTimeField(const QString& name) const
{
    return findItem<DateTimeField>(items, name);
}

bool Image::loadFromBmp(const QString& path)
{
    QImage loaded = readBitmapFile(path);
    // A null result means failure; the old picture is kept.
    if (loaded.isNull())
        return false;
    picture = std::move(loaded);
    return true;
}

QString momentText(const QDateTime& moment, const SystemLocale& locale)
{
    const QString date = locale.formatShortDate(moment.date());
    // Only a time of exactly 00:00:00.000 drops the time part.
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.formatLongTime(moment.time());
}

} // namespace platform::report
