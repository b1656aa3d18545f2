// The C library's file calls, replaced for the whole test process: each one
// asks the faults added by the test whether it fails, then calls the next
// definition of the same name (the C library's, or a sanitizer's in front of
// it). A call on an open file is matched by the file's path as the kernel
// names it. A call that changed a file and succeeded is then told to the
// recorder.
#include "Faults.h"
#include "Recorder.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace faults {

namespace {

struct Rule {
    Fault fault;
    int seen = 0;
    int hit = 0;
};

// Set once this program's static objects are made, the sanitizers' start
// being over; no thread runs before.
bool started = false;
[[maybe_unused]] const bool markStarted = (started = true);

std::mutex rulesMutex;
QList<Rule> rules;
std::atomic<int> ruleCount{0};
// Set while a call is being matched or a hook runs: their own file calls pass.
thread_local bool matching = false;

QByteArray fdPath(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? QByteArray(target, n) + '\n' : QByteArray();
}

// The two files of a rename or link, relative to their folders' descriptors.
struct TwoFiles {
    int fromDir;
    const char* from;
    int toDir;
    const char* to;
    unsigned int flags;   // renameat2's
};

// Whether the file at `path` is open in this process: one of its
// descriptors in /proc/self/fd is that file.
bool isOpenHere(int dirFd, const char* path)
{
    struct stat file {};
    if (::fstatat(dirFd, path, &file, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool open = false;
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        if (entry->d_name[0] != '.' && fd != ::dirfd(fds) && ::fstat(fd, &info) == 0 && info.st_dev == file.st_dev
            && info.st_ino == file.st_ino)
            open = true;
    }
    ::closedir(fds);
    return open;
}

bool takes(const Fault& fault, const TwoFiles* files)
{
    switch (fault.only) {
    case Only::Every:
        return true;
    case Only::NoReplace:
        return files && (files->flags & RENAME_NOREPLACE);
    case Only::OpenFile:
        return files && isOpenHere(files->fromDir, files->from);
    }
    return false;
}

// The errno that the call fails with, or 0. `paths` names the call's files;
// `files` are those of a rename or link.
template <typename Paths>
int decide(Call call, Paths paths, const TwoFiles* files = nullptr)
{
    if (ruleCount.load() == 0 || matching)
        return 0;
    matching = true;
    const QByteArray names = paths();
    std::function<void()> hook;
    int errnum = 0;
    bool removesSecond = false;
    {
        const std::lock_guard<std::mutex> lock(rulesMutex);
        for (Rule& rule : rules) {
            if ((rule.fault.call != call && rule.fault.call != Call::Any) || !names.contains(rule.fault.pathPart)
                || !takes(rule.fault, files))
                continue;
            if (++rule.seen <= rule.fault.skip || rule.hit >= rule.fault.times)
                continue;
            ++rule.hit;
            hook = rule.fault.before;
            errnum = rule.fault.errnum;
            removesSecond = rule.fault.removesSecond;
            break;
        }
    }
    if (hook)
        hook();
    if (removesSecond && files)
        ::unlinkat(files->toDir, files->to, 0);   // through the interposer, so that the recorder sees it
    matching = false;
    return errnum;
}

int decidePath(Call call, const char* path)
{
    return decide(call, [path] { return QByteArray(path ? path : "") + '\n'; });
}

int decidePaths(Call call, const TwoFiles& files)
{
    return decide(
        call, [&files] { return QByteArray(files.from) + '\n' + QByteArray(files.to) + '\n'; }, &files);
}

int decideFd(Call call, int fd)
{
    return decide(call, [fd] { return fdPath(fd); });
}

Call openCall(int flags)
{
    return (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT) ? Call::OpenRead : Call::OpenWrite;
}

bool isLockCommand(int cmd)
{
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

int failWith(int errnum)
{
    errno = errnum;
    return -1;
}

} // namespace

void add(Fault fault)
{
    const std::lock_guard<std::mutex> lock(rulesMutex);
    rules.append(Rule{std::move(fault)});
    ruleCount = int(rules.size());
}

void clear()
{
    const std::lock_guard<std::mutex> lock(rulesMutex);
    rules.clear();
    ruleCount = 0;
}

int hits(int index)
{
    const std::lock_guard<std::mutex> lock(rulesMutex);
    return index < rules.size() ? rules[index].hit : 0;
}

void playSmbnetfs(const QByteArray& pathPart)
{
    add({Call::Rename, pathPart, EINVAL, 0, INT_MAX, {}, Only::NoReplace});
    add({Call::Link, pathPart, EPERM, 0, INT_MAX});
    add({Call::Rename, pathPart, EBUSY, 0, INT_MAX, {}, Only::OpenFile, true});
}

} // namespace faults

using faults::Call;

// The next definition of a replaced call.
#define NEXT(name) \
    ([] { \
        static const auto next = reinterpret_cast<decltype(&::name)>(::dlsym(RTLD_NEXT, #name)); \
        return next; \
    }())

// A mode follows only when a file may be created.
#define OPEN_MODE(flags) \
    mode_t mode = 0; \
    if ((flags) & (O_CREAT | O_TMPFILE)) { \
        va_list args; \
        va_start(args, flags); \
        mode = va_arg(args, mode_t); \
        va_end(args); \
    }

#define FAIL_IF(decision) \
    if (const int errnum = (decision)) \
        return faults::failWith(errnum);

// The result of the next definition, told to the recorder when it succeeded.
#define THEN_RECORD(call, report) \
    const auto result = (call); \
    if (result >= 0) \
        recorder::hook::report; \
    return result;

extern "C" {

int open(const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    THEN_RECORD(NEXT(open)(path, flags, mode), opened(AT_FDCWD, path, flags, result))
}

int open64(const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    THEN_RECORD(NEXT(open64)(path, flags, mode), opened(AT_FDCWD, path, flags, result))
}

int openat(int dirfd, const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    THEN_RECORD(NEXT(openat)(dirfd, path, flags, mode), opened(dirfd, path, flags, result))
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    THEN_RECORD(NEXT(openat64)(dirfd, path, flags, mode), opened(dirfd, path, flags, result))
}

ssize_t read(int fd, void* buffer, size_t count)
{
    FAIL_IF(faults::decideFd(Call::Read, fd))
    return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    FAIL_IF(faults::decideFd(Call::Read, fd))
    return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    FAIL_IF(faults::decideFd(Call::Read, fd))
    return NEXT(pread64)(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    FAIL_IF(faults::decideFd(Call::Write, fd))
    THEN_RECORD(NEXT(write)(fd, buffer, count), wrote("write", fd))
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    FAIL_IF(faults::decideFd(Call::Write, fd))
    THEN_RECORD(NEXT(pwrite)(fd, buffer, count, offset), wrote("pwrite", fd))
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    FAIL_IF(faults::decideFd(Call::Write, fd))
    THEN_RECORD(NEXT(pwrite64)(fd, buffer, count, offset), wrote("pwrite", fd))
}

ssize_t writev(int fd, const struct iovec* buffers, int count)
{
    FAIL_IF(faults::decideFd(Call::Write, fd))
    THEN_RECORD(NEXT(writev)(fd, buffers, count), wrote("writev", fd))
}

int ftruncate(int fd, off_t length)
{
    FAIL_IF(faults::decideFd(Call::Truncate, fd))
    THEN_RECORD(NEXT(ftruncate)(fd, length), wrote("ftruncate", fd))
}

int ftruncate64(int fd, off64_t length)
{
    FAIL_IF(faults::decideFd(Call::Truncate, fd))
    THEN_RECORD(NEXT(ftruncate64)(fd, length), wrote("ftruncate", fd))
}

int truncate(const char* path, off_t length)
{
    FAIL_IF(faults::decidePath(Call::Truncate, path))
    THEN_RECORD(NEXT(truncate)(path, length), truncated(path))
}

int truncate64(const char* path, off64_t length)
{
    FAIL_IF(faults::decidePath(Call::Truncate, path))
    THEN_RECORD(NEXT(truncate64)(path, length), truncated(path))
}

int fsync(int fd)
{
    FAIL_IF(faults::decideFd(Call::Fsync, fd))
    THEN_RECORD(NEXT(fsync)(fd), synced(fd, false))
}

int fdatasync(int fd)
{
    FAIL_IF(faults::decideFd(Call::Fdatasync, fd))
    THEN_RECORD(NEXT(fdatasync)(fd), synced(fd, true))
}

// A close that fails has still closed the file, as the kernel's does.
int close(int fd)
{
    const int errnum = faults::decideFd(Call::Close, fd);
    const int result = NEXT(close)(fd);
    return errnum ? faults::failWith(errnum) : result;
}

int rename(const char* from, const char* to)
{
    FAIL_IF(faults::decidePaths(Call::Rename, {AT_FDCWD, from, AT_FDCWD, to, 0}))
    THEN_RECORD(NEXT(rename)(from, to), renamed(AT_FDCWD, from, AT_FDCWD, to))
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    FAIL_IF(faults::decidePaths(Call::Rename, {fromDir, from, toDir, to, 0}))
    THEN_RECORD(NEXT(renameat)(fromDir, from, toDir, to), renamed(fromDir, from, toDir, to))
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    FAIL_IF(faults::decidePaths(Call::Rename, {fromDir, from, toDir, to, flags}))
    const int result = NEXT(renameat2)(fromDir, from, toDir, to, flags);
    if (result == 0 && !(flags & RENAME_EXCHANGE))   // an exchange of two names is not in the model
        recorder::hook::renamed(fromDir, from, toDir, to);
    return result;
}

int link(const char* from, const char* to)
{
    FAIL_IF(faults::decidePaths(Call::Link, {AT_FDCWD, from, AT_FDCWD, to, 0}))
    THEN_RECORD(NEXT(link)(from, to), linked(AT_FDCWD, from, AT_FDCWD, to))
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    FAIL_IF(faults::decidePaths(Call::Link, {fromDir, from, toDir, to, 0}))
    THEN_RECORD(NEXT(linkat)(fromDir, from, toDir, to, flags), linked(fromDir, from, toDir, to))
}

int unlink(const char* path)
{
    FAIL_IF(faults::decidePath(Call::Remove, path))
    THEN_RECORD(NEXT(unlink)(path), removed("unlink", AT_FDCWD, path))
}

int rmdir(const char* path)
{
    FAIL_IF(faults::decidePath(Call::Remove, path))
    THEN_RECORD(NEXT(rmdir)(path), removed("rmdir", AT_FDCWD, path))
}

int unlinkat(int dirfd, const char* path, int flags)
{
    FAIL_IF(faults::decidePath(Call::Remove, path))
    THEN_RECORD(NEXT(unlinkat)(dirfd, path, flags), removed((flags & AT_REMOVEDIR) ? "rmdir" : "unlink", dirfd, path))
}

static int mkdirChecked(const char* path, mode_t mode)
{
    FAIL_IF(faults::decidePath(Call::MakeFolder, path))
    THEN_RECORD(NEXT(mkdir)(path, mode), madeFolder(AT_FDCWD, path))
}

// The address sanitizer makes the folders of its report file at its own
// start, before its shadow memory exists: until this program's own start
// the call goes to the kernel, in code that the sanitizer leaves as it is.
__attribute__((no_sanitize_address)) int mkdir(const char* path, mode_t mode)
{
    if (!faults::started)
        return int(::syscall(SYS_mkdirat, AT_FDCWD, path, mode));
    return mkdirChecked(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    FAIL_IF(faults::decidePath(Call::MakeFolder, path))
    THEN_RECORD(NEXT(mkdirat)(dirfd, path, mode), madeFolder(dirfd, path))
}

int stat(const char* path, struct stat* info)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(stat)(path, info);
}

int stat64(const char* path, struct stat64* info)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(stat64)(path, info);
}

int lstat(const char* path, struct stat* info)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(lstat)(path, info);
}

int lstat64(const char* path, struct stat64* info)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(lstat64)(path, info);
}

int fstatat(int dirfd, const char* path, struct stat* info, int flags)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(fstatat)(dirfd, path, info, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* info, int flags)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(fstatat64)(dirfd, path, info, flags);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* info)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(statx)(dirfd, path, flags, mask, info);
}

int access(const char* path, int mode)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(access)(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags)
{
    FAIL_IF(faults::decidePath(Call::Lookup, path))
    return NEXT(faccessat)(dirfd, path, mode, flags);
}

int flock(int fd, int operation)
{
    FAIL_IF(faults::decideFd(Call::Lock, fd))
    return NEXT(flock)(fd, operation);
}

// fcntl's third argument is an integer or a pointer; it is passed on as the
// C library itself takes it.
static int fcntlThrough(int (*next)(int, int, ...), int fd, int cmd, va_list args)
{
    void* argument = va_arg(args, void*);
    if (faults::isLockCommand(cmd))
        FAIL_IF(faults::decideFd(Call::Lock, fd))
    return next(fd, cmd, argument);
}

int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const int result = fcntlThrough(NEXT(fcntl), fd, cmd, args);
    va_end(args);
    return result;
}

int fcntl64(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const int result = fcntlThrough(NEXT(fcntl64), fd, cmd, args);
    va_end(args);
    return result;
}

} // extern "C"
