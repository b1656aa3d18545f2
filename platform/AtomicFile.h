#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `data`, or creates it. The data goes to a
// temporary file in the same folder, is flushed to disk and then renamed over
// the old file, so that a crash or a full disk leaves either the old or the
// new file, never a torn one. An existing file keeps its permissions; a file
// that the user may not write is refused, as a direct write would be.
// Temporary files that earlier writes of this file left behind when they were
// killed are removed at its first write in a run.
//
// Any failure removes the temporary file, leaves the old file untouched and
// raises DeskError "Die Datei <path> kann nicht geschrieben werden: <reason>".
void writeFileAtomically(const QString& path, const QByteArray& data);

// Appends `data` to the file at `path` in place, in one step that neither a
// kill nor a full disk can leave half done, and returns true once the data is
// on disk. The kernel writes what falls inside one page of a file at once, so
// this is done only when the file holds exactly `current` and `data` fits in
// what is left of its last page. Otherwise, and when the file cannot be opened
// for it, nothing is written and it returns false: the caller replaces the
// file instead. A failed write is undone and raises DeskError "Die Datei
// <path> kann nicht geschrieben werden: <reason>".
bool appendInPlace(const QString& path, const QByteArray& current, const QByteArray& data);

// Removes the temporary files that killed writes left beside the files of
// `folder` whose names match the wildcard `namePattern`. A temporary file
// that a live writer still holds stays.
void removeLeftoverTemporaryFiles(const QString& folder, const QString& namePattern);

} // namespace platform
