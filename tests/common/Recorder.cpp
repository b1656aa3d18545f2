// The recorder's own file access goes straight to the kernel (syscall), past
// the interposer: it neither records itself nor meets an injected fault.
#include "Recorder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace recorder {

namespace {

using Key = std::pair<quint64, quint64>;   // device, inode

std::mutex mutex;
std::atomic<bool> recording{false};
Options settings;
Model model;
QHash<Key, int> ids;   // the node that each inode is now
QList<Step> log;

Key keyOf(const struct stat& info)
{
    return {quint64(info.st_dev), quint64(info.st_ino)};
}

bool statAt(int dirFd, const char* path, struct stat& info, bool follow = true)
{
    return ::syscall(SYS_newfstatat, dirFd, path, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

bool statFd(int fd, struct stat& info)
{
    return ::syscall(SYS_fstat, fd, &info) == 0;
}

// Opens through raw syscalls and reads until end of file or an error other than EINTR. A file that
// cannot be opened yields an empty array, just like an empty file, and a failing read keeps what
// was read so far.
QByteArray readAt(int dirFd, const char* path)
{
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO.
    const int fd = int(::syscall(SYS_openat, dirFd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd < 0)
        return {};
    QByteArray data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::syscall(SYS_read, fd, chunk, sizeof chunk);
        if (n > 0)
            data.append(chunk, n);
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    ::syscall(SYS_close, fd);
    return data;
}

// The content of an open file, through a descriptor of its own: the file
// may be open for writing only.
QByteArray readFd(int fd)
{
    // "/proc/self/fd/" plus any int fits in 64 bytes.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // Reopening through /proc gives a fresh read-only descriptor that starts at offset 0, so the
    // caller's descriptor keeps its position and may be write-only.
    return readAt(AT_FDCWD, link);
}

// The hooks run after calls that succeeded; their own calls leave errno as
// the call left it.
struct KeepErrno {
    int saved = errno;
    ~KeepErrno() { errno = saved; }
};

void record(const QByteArray& call)
{
    // Each step stores a full copy of the model, so steps() can show the tree as it stood after
    // any call.
    log.append(Step{call, model});
}

QByteArray childPath(int folder, const QByteArray& name)
{
    // The root's path is empty, so its children get bare names ("a", not "/a").
    const QByteArray& parent = model.nodes[folder].path;
    return parent.isEmpty() ? name : parent + '/' + name;
}

// The new node's id is its index in model.nodes. The inode key is pointed at it, replacing any
// node that held that inode before.
int newNode(bool folder, const QByteArray& path, const struct stat& info)
{
    Node node;
    node.folder = folder;
    node.path = path;
    model.nodes.append(node);
    const int id = int(model.nodes.size()) - 1;
    ids[keyOf(info)] = id;
    return id;
}

// A file or folder found on disk: it counts as synced, with all it holds.
int adopt(const QByteArray& diskPath, const QByteArray& path, const struct stat& info)
{
    // Recursive. A file gets current == synced. A folder gets entries == syncedEntries and no
    // changes, so nothing found here can be lost in a crash.
    const int id = newNode(S_ISDIR(info.st_mode), path, info);
    if (!S_ISDIR(info.st_mode)) {
        model.nodes[id].current = model.nodes[id].synced = readAt(AT_FDCWD, diskPath.constData());
        return id;
    }
    DIR* dir = ::opendir(diskPath.constData());
    while (dir) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray childDisk = diskPath + '/' + name;
        struct stat child {};
        // lstat (follow false), so symbolic links, like sockets and devices, are left out of the
        // model.
        if (!statAt(AT_FDCWD, childDisk.constData(), child, false) || !(S_ISDIR(child.st_mode) || S_ISREG(child.st_mode)))
            continue;
        const int childId = adopt(childDisk, path.isEmpty() ? name : path + '/' + name, child);
        model.nodes[id].entries[name] = childId;
    }
    if (dir)
        ::closedir(dir);
    // Copied only after the loop, once every child has been adopted.
    model.nodes[id].syncedEntries = model.nodes[id].entries;
    return id;
}

// Where a path leads: a folder of the model and the name in it; folder -1
// when the path is outside the model.
struct Place {
    int folder = -1;
    QByteArray name;
};

// Trailing slashes are stripped except on "/" itself. Then the path is split at its last slash:
// "a/b/" becomes folder "a" and name "b", "x" becomes folder "." and name "x", "/x" becomes folder
// "/". The folder is stat'ed relative to dirFd, following links, and looked up by inode.
Place placeOf(int dirFd, const char* path)
{
    QByteArray p(path ? path : "");
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : p.left(slash);
    struct stat info {};
    if (!statAt(dirFd, folder.constData(), info))
        return {};
    const int id = ids.value(keyOf(info), -1);
    if (id < 0 || !model.nodes[id].folder)
        return {};
    return {id, p.mid(slash + 1)};
}

// Updates the live entries and also appends the change, so that layOut can later replay any prefix
// of the changes onto syncedEntries with this same logic.
void change(int folder, const EntryChange& c)
{
    Node& node = model.nodes[folder];
    switch (c.kind) {
    case EntryChange::Rename:
        node.entries.remove(c.name);
        node.entries[c.newName] = c.node;
        break;
    case EntryChange::Remove:
        node.entries.remove(c.name);
        break;
    default:
        node.entries[c.name] = c.node;
    }
    node.changes.append(c);
}

// The node of an open file or folder; -1 outside the model.
int nodeOfFd(int fd)
{
    struct stat info {};
    return statFd(fd, info) ? ids.value(keyOf(info), -1) : -1;
}

// A file or folder that came into the model from outside it, as found at
// its new name in `folder`: synced, with all it holds.
int adoptAt(int folder, const QByteArray& name, int dirFd, const char* path)
{
    struct stat info {};
    if (!statAt(dirFd, path, info, false) || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        return -1;
    char link[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d/%s", dirFd, path);
    // An absolute path or AT_FDCWD is used as given. Otherwise the path is reached through the
    // directory descriptor's /proc link.
    const QByteArray diskPath = dirFd == AT_FDCWD || path[0] == '/' ? QByteArray(path) : QByteArray(link);
    return adopt(diskPath, childPath(folder, name), info);
}

// The first check lets hooks return without locking while recording is off. KeepErrno is declared
// before the guard, so it is destroyed last and errno is restored after the unlock. The second
// check catches a stop() that came while waiting for the lock.
template <typename Body>
void underLock(Body body)
{
    if (!recording.load())
        return;
    const KeepErrno keep;
    const std::lock_guard<std::mutex> lock(mutex);
    if (recording.load())
        body();
}

// How a crash may leave a file or folder: its choices, the first one being
// "everything there".
struct Choice {
    QString label;
    QByteArray content;   // a file's
    int changes = 0;      // a folder's: how many of its changes are kept
};

QString changeText(const EntryChange& c)
{
    // Indexed by Kind, so this order must match the enum. Remove prints as "unlink" even when it
    // came from rmdir.
    static const char* const kinds[] = {"create", "mkdir", "rename", "link", "unlink"};
    QString text = QString::fromLatin1(kinds[c.kind]) + QLatin1Char(' ') + QString::fromLocal8Bit(c.name);
    if (c.kind == EntryChange::Rename)
        text += QStringLiteral(" > ") + QString::fromLocal8Bit(c.newName);
    return text;
}

// A folder with n changes gives n+1 choices, from keeping all of them down to none. With 2 changes
// the second choice is "d/: 1 of 2 entry changes (lost: …)". A file gives current, synced and
// zeroed content, and any choice whose content equals an earlier one is dropped, so a file with
// current == synced has a single choice.
QList<Choice> choicesOf(const Node& node)
{
    const QString path = node.path.isEmpty() ? QStringLiteral("(root)") : QString::fromLocal8Bit(node.path);
    QList<Choice> choices;
    if (node.folder) {
        const qsizetype n = node.changes.size();
        for (qsizetype kept = n; kept >= 0; --kept) {
            QStringList lost;
            for (qsizetype i = kept; i < n; ++i)
                lost << changeText(node.changes[i]);
            choices.append({QStringLiteral("%1/: %2 of %3 entry changes (lost: %4)")
                                .arg(path).arg(kept).arg(n).arg(lost.join(QStringLiteral(", "))),
                            {}, int(kept)});
        }
        return choices;
    }
    // Keeps the current length and zeroes every byte that differs from synced or lies past its
    // end. Synced "abc" and current "abXde" give "ab" followed by three zero bytes.
    QByteArray zeros = node.current;
    for (qsizetype i = 0; i < zeros.size(); ++i) {
        if (i >= node.synced.size() || zeros[i] != node.synced[i])
            zeros[i] = '\0';
    }
    // The first choice has an empty label; crashStates never shows it, because pick 0 is skipped
    // there.
    const QList<Choice> all{{QString(), node.current},
                            {path + QStringLiteral(": data since its sync missing"), node.synced},
                            {path + QStringLiteral(": data since its sync zeros"), zeros}};
    for (const Choice& c : all) {
        if (std::none_of(choices.cbegin(), choices.cend(), [&](const Choice& o) { return o.content == c.content; }))
            choices.append(c);
    }
    return choices;
}

// The nodes that a crash can leave: reachable from the root through synced
// entries or entry changes.
QList<int> reachable(const Model& m)
{
    // Breadth-first from the root, following synced entries and the target of every change since
    // the sync, because a crash may keep or lose any of them. Remove changes carry node -1 and are
    // skipped by the id check.
    QList<int> found{0};
    QSet<int> seen{0};
    for (qsizetype i = 0; i < found.size(); ++i) {
        const Node& node = m.nodes[found[i]];
        QList<int> next = node.syncedEntries.values();
        for (const EntryChange& c : node.changes)
            next << c.node;
        for (const int id : next) {
            if (id >= 0 && !seen.contains(id)) {
                seen.insert(id);
                found << id;
            }
        }
    }
    return found;
}

// Lays out the tree that the chosen choices give; `picked` per node (-1:
// everything there, current entries and content).
void layOut(const Model& m, int folder, const QString& path, const QHash<int, Choice>& picked, bool current,
            Tree& tree, QSet<int>& shown, QSet<int>& open)
{
    const Node& node = m.nodes[folder];
    // The current tree uses the live entries. A crash tree replays the picked prefix of changes,
    // or all of them for a folder that is not in picked because it had only one choice.
    QMap<QByteArray, int> entries = current ? node.entries : node.syncedEntries;
    if (!current) {
        const int kept = picked.contains(folder) ? picked[folder].changes : int(node.changes.size());
        for (int i = 0; i < kept; ++i) {
            const EntryChange& c = node.changes[i];
            if (c.kind == EntryChange::Rename) {
                entries.remove(c.name);
                entries[c.newName] = c.node;
            } else if (c.kind == EntryChange::Remove) {
                entries.remove(c.name);
            } else {
                entries[c.name] = c.node;
            }
        }
    }
    // open holds the folders being laid out along the current descent. A folder that reaches
    // itself again through linked entries is listed, but not descended into a second time.
    open.insert(folder);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString childPath = (path.isEmpty() ? QString() : path + QLatin1Char('/')) + QString::fromLocal8Bit(it.key());
        const Node& child = m.nodes[it.value()];
        // shown collects every node that got a name in this tree, so crashStates only labels
        // choices that show in the result.
        shown.insert(it.value());
        if (child.folder) {
            if (open.contains(it.value()))
                continue;
            tree.folders << childPath;
            layOut(m, it.value(), childPath, picked, current, tree, shown, open);
        } else {
            // A file not in picked had only one choice, which is its current content.
            tree.files[childPath] =
                !current && picked.contains(it.value()) ? picked[it.value()].content : child.current;
        }
    }
    open.remove(folder);
}

} // namespace

QByteArray Tree::key() const
{
    // Each file is written as path, size and content, separated by NUL, and the size marks where
    // the content ends. QMap iterates in key order, and callers sort folders, so equal trees give
    // equal keys.
    QByteArray key = folders.join(QLatin1Char('\n')).toLocal8Bit() + '\0';
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        key += it.key().toLocal8Bit() + '\0' + QByteArray::number(it.value().size()) + '\0' + it.value();
    return key;
}

void start(const QString& root, const Options& options)
{
    // stop() stops the hooks from recording while the state is reset. recording is set again only
    // once the root has been adopted as node 0 and the "start" step is logged.
    stop();
    const std::lock_guard<std::mutex> lock(mutex);
    settings = options;
    model = {};
    ids.clear();
    log.clear();
    const QByteArray diskRoot = QFile::encodeName(QDir(root).absolutePath());
    struct stat info {};
    if (statAt(AT_FDCWD, diskRoot.constData(), info))
        adopt(diskRoot, QByteArray(), info);
    record("start");
    recording = true;
}

void stop()
{
    // Takes no lock; underLock's second check takes care of a hook already waiting.
    recording = false;
}

QList<Step> steps()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return log;
}

int point()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // 0 right after start(), when only the "start" step exists.
    return int(log.size()) - 1;
}

QList<Tree> crashStates(const Model& m)
{
    // Only nodes with more than one choice take part. The number of combinations is the product of
    // their choice counts: a file with 3 choices and a folder with 2 changes give 3 × 3 = 9
    // layouts before duplicates are dropped.
    QList<int> nodes;
    QList<QList<Choice>> choices;
    for (const int id : reachable(m)) {
        const QList<Choice> c = choicesOf(m.nodes[id]);
        if (c.size() > 1) {
            nodes << id;
            choices << c;
        }
    }
    QList<Tree> trees;
    QSet<QByteArray> seen;
    QList<int> pick(nodes.size(), 0);
    for (;;) {
        QHash<int, Choice> picked;
        for (qsizetype i = 0; i < nodes.size(); ++i)
            picked[nodes[i]] = choices[i][pick[i]];
        Tree tree;
        QSet<int> shown;
        QSet<int> open;
        layOut(m, 0, QString(), picked, false, tree, shown, open);
        tree.folders.sort();
        const QByteArray key = tree.key();
        if (!seen.contains(key)) {
            seen.insert(key);
            QStringList variant;
            for (qsizetype i = 0; i < nodes.size(); ++i) {
                // Node 0 is never in shown, because no entry names the root, so it is allowed for
                // here.
                if (pick[i] != 0 && (nodes[i] == 0 || shown.contains(nodes[i])))
                    variant << choices[i][pick[i]].label;
            }
            tree.variant = variant.isEmpty() ? QStringLiteral("everything there") : variant.join(QStringLiteral("; "));
            trees << tree;
        }
        // pick counts like an odometer, with index 0 turning fastest. Once every digit has wrapped
        // back to 0, all combinations are done. With no nodes the loop runs once and returns the
        // single "everything there" tree.
        qsizetype i = 0;
        while (i < nodes.size() && ++pick[i] == choices[i].size())
            pick[i++] = 0;
        if (i == nodes.size())
            return trees;
    }
}

Tree currentTree(const Model& m)
{
    Tree tree;
    QSet<int> shown;
    QSet<int> open;
    layOut(m, 0, QString(), {}, true, tree, shown, open);
    tree.folders.sort();
    return tree;
}

Tree treeOnDisk(const QString& root)
{
    Tree tree;
    // Breadth-first over relative paths, starting from the root's empty path. Symbolic links are
    // skipped, as are entries that are neither folders nor regular files, matching the model.
    QList<QString> folders{QString()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        const QDir dir(root + QLatin1Char('/') + folder);
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + info.fileName();
            if (info.isSymLink())
                continue;
            if (info.isDir()) {
                tree.folders << path;
                folders << path;
            } else if (info.isFile()) {
                tree.files[path] = readAt(AT_FDCWD, QFile::encodeName(info.filePath()).constData());
            }
        }
    }
    tree.folders.sort();
    return tree;
}

void build(const Tree& tree, const QString& root)
{
    QDir dir(root);
    // A symbolic link to a folder is removed as a file, so its target is left alone.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
    // mkpath also creates missing parents. A file that cannot be opened is skipped without error.
    for (const QString& folder : tree.folders)
        dir.mkpath(folder);
    for (auto it = tree.files.cbegin(); it != tree.files.cend(); ++it) {
        QFile file(dir.filePath(it.key()));
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
    }
}

namespace hook {

void opened(int dirFd, const char* path, int flags, int fd)
{
    // A plain open changes nothing on disk, so only creating or truncating opens are looked at.
    if (!(flags & (O_CREAT | O_TRUNC)))
        return;
    underLock([&] {
        const Place at = placeOf(dirFd, path);
        struct stat info {};
        if (at.folder < 0 || !statFd(fd, info) || !S_ISREG(info.st_mode))
            return;
        // An existing name counts only when it still names this very inode and the open both
        // truncates and may write; the content is then read back. Any other open of a known name
        // records nothing.
        const int known = model.nodes[at.folder].entries.value(at.name, -1);
        if (known >= 0) {
            if (known != ids.value(keyOf(info), -1) || !(flags & O_TRUNC) || (flags & O_ACCMODE) == O_RDONLY)
                return;
            model.nodes[known].current = readFd(fd);
            record("open O_TRUNC " + model.nodes[known].path);
            return;
        }
        // The name was not in the folder, so this is a new file entering the model as an unsynced
        // Create.
        const int id = newNode(false, childPath(at.folder, at.name), info);
        change(at.folder, {EntryChange::Create, at.name, {}, id});
        record("create " + model.nodes[id].path);
    });
}

void wrote(const char* call, int fd)
{
    underLock([&] {
        const int id = nodeOfFd(fd);
        if (id < 0 || model.nodes[id].folder)
            return;
        // The whole content is read back after each write, so current always equals the file as it
        // is now.
        model.nodes[id].current = readFd(fd);
        record(call + QByteArray(" ") + model.nodes[id].path);
    });
}

void truncated(const char* path)
{
    underLock([&] {
        struct stat info {};
        // truncate() takes a path, so the file is found by stat'ing that path, following links.
        const int id = statAt(AT_FDCWD, path, info) ? ids.value(keyOf(info), -1) : -1;
        if (id < 0 || model.nodes[id].folder)
            return;
        model.nodes[id].current = readAt(AT_FDCWD, path);
        record("truncate " + model.nodes[id].path);
    });
}

void synced(int fd, bool dataOnly)
{
    underLock([&] {
        const int id = nodeOfFd(fd);
        if (id < 0)
            return;
        Node& node = model.nodes[id];
        const QByteArray call = dataOnly ? "fdatasync " : "fsync ";
        // fsync or fdatasync of a folder makes its live entries the synced ones and clears the
        // pending changes.
        if (node.folder) {
            node.syncedEntries = node.entries;
            node.changes.clear();
        } else if (dataOnly && !settings.fdatasyncIgnoredFor.isEmpty() && node.path.contains(settings.fdatasyncIgnoredFor)) {
            record(call + node.path + " (counted as no sync)");
            return;
        } else {
            node.synced = node.current;
        }
        // The root has an empty path and is shown as ".".
        record(call + (node.path.isEmpty() ? QByteArray(".") : node.path));
    });
}

void madeFolder(int dirFd, const char* path)
{
    underLock([&] {
        const Place at = placeOf(dirFd, path);
        struct stat info {};
        // The new folder is stat'ed after mkdir to learn its inode.
        if (at.folder < 0 || !statAt(dirFd, path, info))
            return;
        const int id = newNode(true, childPath(at.folder, at.name), info);
        change(at.folder, {EntryChange::MakeFolder, at.name, {}, id});
        record("mkdir " + model.nodes[id].path);
    });
}

void removed(const char* call, int dirFd, const char* path)
{
    underLock([&] {
        const Place at = placeOf(dirFd, path);
        // Only a name the model knows is removed. Its node stays in nodes, unnamed, and can still
        // reach a crash state through syncedEntries.
        if (at.folder < 0 || !model.nodes[at.folder].entries.contains(at.name))
            return;
        // Computed before change(), which drops the entry.
        const QByteArray what = childPath(at.folder, at.name);
        change(at.folder, {EntryChange::Remove, at.name, {}, -1});
        record(call + QByteArray(" ") + what);
    });
}

void renamed(int fromDirFd, const char* from, int toDirFd, const char* to)
{
    underLock([&] {
        const Place source = placeOf(fromDirFd, from);
        const Place target = placeOf(toDirFd, to);
        // A source inside the model gives its entry's node. A source outside with a target inside
        // is adopted as found at the target. With both outside the call is ignored.
        const int id = source.folder >= 0 ? model.nodes[source.folder].entries.value(source.name, -1)
            : target.folder >= 0           ? adoptAt(target.folder, target.name, toDirFd, to)
                                           : -1;
        if (id < 0)
            return;
        const QByteArray before = source.folder >= 0 ? childPath(source.folder, source.name) : QByteArray(from);
        // Within one folder the rename is a single change, so no crash state shows both names or
        // neither. Across folders it becomes a Remove in one folder and a Link in the other, and a
        // target outside the model leaves only the Remove.
        if (source.folder >= 0 && source.folder == target.folder) {
            change(target.folder, {EntryChange::Rename, source.name, target.name, id});
        } else {
            if (source.folder >= 0)
                change(source.folder, {EntryChange::Remove, source.name, {}, -1});
            if (target.folder >= 0)
                change(target.folder, {EntryChange::Link, target.name, {}, id});
        }
        if (target.folder >= 0)
            model.nodes[id].path = childPath(target.folder, target.name);
        record("rename " + before + " > " + (target.folder >= 0 ? model.nodes[id].path : QByteArray(to)));
    });
}

void linked(int fromDirFd, const char* from, int toDirFd, const char* to)
{
    underLock([&] {
        const Place target = placeOf(toDirFd, to);
        if (target.folder < 0)
            return;
        struct stat info {};
        if (!statAt(fromDirFd, from, info, false))
            return;
        // The source is lstat'ed so a link to a symbolic link is not followed. A source the model
        // does not know is adopted as found at the new name.
        int id = ids.value(keyOf(info), -1);
        if (id < 0)
            id = adoptAt(target.folder, target.name, toDirFd, to);
        if (id < 0)
            return;
        change(target.folder, {EntryChange::Link, target.name, {}, id});
        record("link " + childPath(target.folder, target.name));
    });
}

} // namespace hook

} // namespace recorder
