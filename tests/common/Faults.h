#pragma once

// Faults of the file system, injected where they happen: a test that links
// this in replaces the C library's file calls of its whole process (the
// desk's code and Qt's alike) with ones that pass through, unless a fault
// added here matches the call. Then the call fails with the fault's errno,
// or a hook runs first (another writer acting at just that moment). The
// calls that change files also go to the recorder (Recorder.h) once they
// succeeded.

#include <QByteArray>

#include <functional>

namespace faults {

enum class Call {
    OpenRead,    // open for reading only
    OpenWrite,   // open for writing, or creating
    Read,
    Write,       // write, pwrite, writev
    Truncate,    // ftruncate, truncate
    Fsync,       // fsync, of a file or a folder
    Fdatasync,
    Close,
    Rename,      // rename and renameat2, either name
    Link,        // link, either name
    Remove,      // unlink, rmdir and unlinkat
    MakeFolder,  // mkdir and mkdirat
    Lookup,      // stat, lstat, statx, access and their *at forms
    Lock,        // fcntl locks and flock
    Any,         // every call above
};

// Which calls of its kind and path a fault takes.
enum class Only {
    Every,
    NoReplace,   // renames that must not replace (renameat2 with RENAME_NOREPLACE)
    OpenFile,    // renames and links whose first file is open in this process
};

struct Fault {
    Call call;
    // The call's path contains this: a file's own path for calls on an open
    // file. Each path is followed by a line feed, so that "x\n" matches a
    // path that ends in x.
    QByteArray pathPart;
    int errnum = 0;            // the call fails with this; 0: it goes through, after the hook
    int skip = 0;              // matching calls that go through first
    int times = 1;             // matching calls hit after those
    std::function<void()> before = {};   // runs before each hit call, outside any fault
    Only only = Only::Every;
    bool removesSecond = false;   // a hit rename or link removes its second file, then fails
};

// Adds a fault; faults stay until clear().
void add(Fault fault);
void clear();

// Plays a client of a Windows share in user space, as smbnetfs is, for
// every path that contains `pathPart`: it can neither rename without
// replacing (EINVAL) nor make hard links (EPERM), and a rename of a file
// that is still open removes the file at the new name and then fails
// (EBUSY). A closed file is renamed as anywhere.
void playSmbnetfs(const QByteArray& pathPart);

// How many calls a fault has hit so far, by its index in order of adding.
int hits(int index);

// Clears the faults at the end of a scope, also when a check fails.
struct Scope {
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { clear(); }
};

} // namespace faults
