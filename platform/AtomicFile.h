#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `data`, or creates it. The data goes to a
// temporary file in the same folder, is flushed to disk and then renamed over
// the old file, so that a crash or a full disk leaves either the old or the
// new file, never a torn one. An existing file keeps its permissions.
//
// Any failure removes the temporary file, leaves the old file untouched and
// raises DeskError "Die Datei <path> kann nicht geschrieben werden: <reason>".
void writeFileAtomically(const QString& path, const QByteArray& data);

} // namespace platform
