#pragma once

// What a power loss can leave of the files below one folder. While it
// records, the interposer of Faults.cpp reports every file-system call of
// the process that changes something below that folder or makes it durable,
// and the recorder keeps a model of it, after each such call:
// - every file and folder by its inode, so that a name given to another
//   file (a rename over it) leaves the old file as it was;
// - per file, its content now (read back after each change) and at its
//   last sync: fsync or fdatasync of the file make its content now its
//   synced content;
// - per folder, its entries at its last sync and the entry changes since
//   (create, mkdir, rename within the folder as one change, link, unlink,
//   rmdir; a rename into another folder is an unlink here and a link
//   there); fsync of the folder makes them synced.
// Everything that exists when recording starts counts as synced. Symbolic
// links and special files are not part of the model.
//
// A crash state is what the model allows to be found after a power loss at
// one moment: per file its data since its last sync is there, missing, or
// zeros (the current length, every byte that changed since the sync or lies
// beyond the synced length read as 0); per folder any prefix of its entry
// changes since its last sync, applied to its synced entries.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace recorder {

struct EntryChange {
    enum Kind { Create, MakeFolder, Rename, Link, Remove } kind;
    QByteArray name;      // for a rename: the old name
    QByteArray newName;   // a rename's new name
    int node = -1;        // what the entry names afterwards; none for Remove
};

struct Node {
    bool folder = false;
    QByteArray path;   // relative to the root, where last seen: for messages
    // A file's content now and at its last sync.
    QByteArray current;
    QByteArray synced;
    // A folder's entries (name -> node) now and at its last sync, and the
    // changes since that sync.
    QMap<QByteArray, int> entries;
    QMap<QByteArray, int> syncedEntries;
    QList<EntryChange> changes;
};

// The model at one moment; nodes are never removed, only unnamed.
struct Model {
    QList<Node> nodes;   // the root folder is node 0
};

// One recorded call and the model right after it.
struct Step {
    QByteArray call;
    Model model;
};

struct Options {
    // A fdatasync of a file whose path contains this part counts as no sync.
    QByteArray fdatasyncIgnoredFor;
};

// Starts recording below `root`, an existing folder; ends a recording
// that is still running.
void start(const QString& root, const Options& options = {});
void stop();

// The model when recording started, then one step per recorded call.
QList<Step> steps();
// The index of the last step: calls recorded so far.
int point();

// A tree as found after a power loss: relative paths of its folders and
// its files with their content, and the choices that led to it.
struct Tree {
    QStringList folders;
    QMap<QString, QByteArray> files;
    QString variant;   // readable: each choice that was not "all there"

    // The same folders and files: trees that differ in their variant only
    // are one state.
    QByteArray key() const;
};

// Every distinct tree the model allows after a power loss at `model`.
QList<Tree> crashStates(const Model& model);

// The tree with every change of the model in place, for comparison with
// what is really on disk.
Tree currentTree(const Model& model);

// The tree that is on disk below `root` now.
Tree treeOnDisk(const QString& root);

// Empties `root` and makes `tree` there.
void build(const Tree& tree, const QString& root);

// Called by the interposer after a call succeeded, with the call's name and
// own arguments: open with `flags` that gave `fd`; a write or truncation of
// the open file `fd`; truncate of a path; fsync (dataOnly false) or
// fdatasync of `fd`; mkdir, unlink, rmdir, rename and link of paths relative
// to `dirFd` (AT_FDCWD for the current folder).
namespace hook {
void opened(int dirFd, const char* path, int flags, int fd);
void wrote(const char* call, int fd);
void truncated(const char* path);
void synced(int fd, bool dataOnly);
void madeFolder(int dirFd, const char* path);
void removed(const char* call, int dirFd, const char* path);
void renamed(int fromDirFd, const char* from, int toDirFd, const char* to);
void linked(int fromDirFd, const char* from, int toDirFd, const char* to);
} // namespace hook

} // namespace recorder
