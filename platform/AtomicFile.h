#pragma once

#include "platform/FileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Replaces the file at `path` with `data`, or creates it. The data goes to a
// temporary file in the same folder, is flushed to disk, and the file is
// closed and then renamed over the old file, so that a crash or a full disk
// leaves either the old or the new file, never a torn one. A symbolic link is
// written through: the file it points to is replaced, and the link stays. (A
// file with further hard links is replaced under this name only; its other
// names keep the old content.) An existing file keeps its permissions; a file
// that the user may not write is refused, as a direct write would be, and so
// is a name that holds no regular file. Temporary files that earlier writes of
// this file left behind when they were killed are removed at its first write
// in a run; a write whose temporary file another desk's clean-up removed
// between its close and its rename starts again.
//
// Any failure, a failed sync or close included, raises FileError (Write), and
// the temporary file is removed. A failure up to the rename leaves the old
// file untouched; where a rename fails after it took the old file away (as
// smbnetfs, a client of Windows shares, does), the new content is written
// under the name directly (an exclusive create, the data, a sync) before the
// failure is raised, so that the name never stays empty. A failure after the
// rename (the sync of the folder) raises WrittenButNotDurable, the new
// content being in place.
void writeFileAtomically(const QString& path, const QByteArray& data);

// As writeFileAtomically for a file that was missing when the caller looked:
// the new file never replaces one that was made in the meantime. Then nothing
// is written and it returns false. On a file system that can neither rename
// without replacing nor make hard links (FAT, a Windows share through
// smbnetfs), the file is made under its name with an exclusive create and
// then written and synced: a crash or a failure on the way can leave it
// short.
bool createFileAtomically(const QString& path, const QByteArray& data);

// As writeFileAtomically, but only while the file still holds exactly
// `expected`, compared right before the rename: false, with nothing written,
// when another writer changed it meanwhile. (Only a change between that
// comparison and the rename goes unseen.)
bool replaceFileIfUnchanged(const QString& path, const QByteArray& expected, const QByteArray& data);

// Whether `dataSize` bytes appended to a file of `fileSize` bytes stay
// within its last page. The kernel writes what falls inside one page of a
// file at once, so that neither a kill nor a full disk can leave such an
// append half done; an append across a page boundary can be cut.
bool fitsInLastPage(qsizetype fileSize, qsizetype dataSize);

// Appends `data` to the file at `path` in place, of any size, while the
// file holds exactly `current`, and returns true once the data is on disk
// (fdatasync). The data goes to the file's end as it is at the moment of
// the write (O_APPEND), never to an offset read earlier, so that it never
// lands on bytes that another writer appended meanwhile. False, nothing
// written, when the file holds anything else or is gone. A failed write or
// sync is undone as far as it can be and raises FileError (Write), as does
// a failed close.
bool appendIfUnchanged(const QString& path, const QByteArray& current, const QByteArray& data);

// Removes the temporary files that killed writes left beside the files of
// `folder` whose names match one of the wildcards `namePatterns`. A temporary
// file that a live writer is still writing stays.
void removeLeftoverTemporaryFiles(const QString& folder, const QStringList& namePatterns);

} // namespace platform
