// The C library's file calls, replaced for the whole test process: each one
// asks the faults added by the test whether it fails, then calls the next
// definition of the same name (the C library's, or a sanitizer's in front of
// it). A call on an open file is matched by the file's path as the kernel
// names it.
#include "Faults.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace faults {

namespace {

struct Rule {
    Fault fault;
    int seen = 0;
    int hit = 0;
};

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

// The errno that the call fails with, or 0. `paths` names the call's files.
template <typename Paths>
int decide(Call call, Paths paths)
{
    if (ruleCount.load() == 0 || matching)
        return 0;
    matching = true;
    const QByteArray names = paths();
    std::function<void()> hook;
    int errnum = 0;
    {
        const std::lock_guard<std::mutex> lock(rulesMutex);
        for (Rule& rule : rules) {
            if ((rule.fault.call != call && rule.fault.call != Call::Any) || !names.contains(rule.fault.pathPart))
                continue;
            if (++rule.seen <= rule.fault.skip || rule.hit >= rule.fault.times)
                continue;
            ++rule.hit;
            hook = rule.fault.before;
            errnum = rule.fault.errnum;
            break;
        }
    }
    if (hook)
        hook();
    matching = false;
    return errnum;
}

int decidePath(Call call, const char* path)
{
    return decide(call, [path] { return QByteArray(path ? path : "") + '\n'; });
}

int decidePaths(Call call, const char* from, const char* to)
{
    return decide(call, [from, to] { return QByteArray(from) + '\n' + QByteArray(to) + '\n'; });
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

extern "C" {

int open(const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    return NEXT(open64)(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    return NEXT(openat)(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    OPEN_MODE(flags)
    FAIL_IF(faults::decidePath(faults::openCall(flags), path))
    return NEXT(openat64)(dirfd, path, flags, mode);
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
    return NEXT(write)(fd, buffer, count);
}

int fsync(int fd)
{
    FAIL_IF(faults::decideFd(Call::Fsync, fd))
    return NEXT(fsync)(fd);
}

int fdatasync(int fd)
{
    FAIL_IF(faults::decideFd(Call::Fdatasync, fd))
    return NEXT(fdatasync)(fd);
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
    FAIL_IF(faults::decidePaths(Call::Rename, from, to))
    return NEXT(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    FAIL_IF(faults::decidePaths(Call::Rename, from, to))
    return NEXT(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    FAIL_IF(faults::decidePaths(Call::Rename, from, to))
    return NEXT(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    FAIL_IF(faults::decidePaths(Call::Link, from, to))
    return NEXT(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    FAIL_IF(faults::decidePaths(Call::Link, from, to))
    return NEXT(linkat)(fromDir, from, toDir, to, flags);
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
