// The files the designer names: a save keeps what the file is (the links to it,
// its mode, its owner, its extended attributes), and a failed one leaves the old
// bytes whole and no temporary behind; an open for reading never waits.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform.h"

enum {
    LINK_DEPTH_LIMIT = 40, // as many links as the kernel follows in one name
    TEMPORARY_ATTEMPTS = 100,
    PERMISSION_BITS = 07777,
};

static int WriteAll(int descriptor, const char* bytes, int length) {
    while (length > 0) {
        ssize_t written = write(descriptor, bytes, (size_t)length);
        if (written <= 0) return -1;
        bytes += written;
        length -= (int)written;
    }
    return 0;
}

// The file a save lands on: the target, or where its chain of symbolic links
// ends, which need not exist yet. 0, or -1 for a chain or a name too long.
static int FollowLinks(const char* target, char file[PATH_MAX]) {
    if (snprintf(file, PATH_MAX, "%s", target) >= PATH_MAX) return -1;
    for (int depth = 0; depth < LINK_DEPTH_LIMIT; depth++) {
        struct stat status;
        if (lstat(file, &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
        char link[PATH_MAX];
        ssize_t length = readlink(file, link, sizeof link);
        if (length <= 0 || length >= (ssize_t)sizeof link) return -1;
        link[length] = 0;
        // a relative link names a file in the folder that holds the link
        const char* slash = strrchr(file, '/');
        int folderLength = link[0] == '/' || !slash ? 0 : (int)(slash - file + 1);
        char next[PATH_MAX];
        if (snprintf(next, sizeof next, "%.*s%s", folderLength, file, link) >= PATH_MAX) return -1;
        memcpy(file, next, sizeof next);
    }
    return -1;
}

static void FolderOf(const char* file, char folder[PATH_MAX]) {
    const char* slash = strrchr(file, '/');
    if (!slash) snprintf(folder, PATH_MAX, ".");
    else snprintf(folder, PATH_MAX, "%.*s", slash == file ? 1 : (int)(slash - file), file);
}

// The folder's record of a rename or a new name, on disk: else a power cut soon
// after can bring the old file back under the name. A folder that can't be opened
// for reading, or a file system that can't sync folders, is left to the system's
// own flush; only an I/O error fails.
static int SyncFolder(const char* file) {
    char folder[PATH_MAX];
    FolderOf(file, folder);
    int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    int failed = fsync(descriptor) != 0 && errno == EIO;
    close(descriptor);
    return failed ? -1 : 0;
}

// Room for the new length, taken before a byte is written, so that a size limit,
// a full disk or a quota stops the save while the old file is whole. The file
// keeps its old size until the bytes are written (the size limit is checked here,
// as a reservation that keeps the size passes it on some file systems). Where the
// file system can't reserve, a save no longer than the old file goes ahead, as it
// writes over blocks the file already holds; a longer one is refused. (A sparse
// old file or a copy-on-write file system can still run out of room midway.)
static int ReserveRoom(int descriptor, off_t oldLength, int newLength) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return -1;
    if (limit.rlim_cur != RLIM_INFINITY && (rlim_t)newLength > limit.rlim_cur) return -1;
    if (newLength == 0 || fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, newLength) == 0) return 0;
    return errno == EOPNOTSUPP && newLength <= oldLength ? 0 : -1;
}

// Written through the file itself, so every name it has, its owner, mode and
// attributes stay: the room reserved, the new bytes from the start, the file cut
// to their length, synced. Killed midway, it is left mixed: new bytes up to where
// the write got, old ones after. old is null for a file not there yet, which is
// made here and removed again if the save fails.
static int WriteInPlace(const char* file, const struct stat* old, const void* bytes, int length) {
    // (no wait if the name was meanwhile given to a FIFO: the check below refuses it)
    int created = old ? 0 : O_CREAT | O_EXCL;
    int descriptor = open(file, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | created, 0666);
    if (descriptor < 0) return -1;
    struct stat opened;
    int failed = fstat(descriptor, &opened) != 0 ||
                 (old && (opened.st_dev != old->st_dev || opened.st_ino != old->st_ino));
    failed = failed || ReserveRoom(descriptor, opened.st_size, length) != 0;
    failed = failed || WriteAll(descriptor, (const char*)bytes, length) != 0;
    failed = failed || ftruncate(descriptor, length) != 0;
    failed = failed || fsync(descriptor) != 0;
    failed = close(descriptor) != 0 || failed;
    if (created && failed) unlink(file);
    if (created && !failed) failed = SyncFolder(file) != 0;
    return failed ? -1 : 0;
}

// A new file beside the target under a name nothing has yet; its descriptor, or
// -1 with errno set.
static int CreateTemporary(const char* file, char temporary[PATH_MAX]) {
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; attempt++) {
        if (snprintf(temporary, PATH_MAX, "%s.tmp%ld%02d", file, (long)getpid(), attempt) >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// Why a temporary could not be made or renamed, when the reason says nothing of
// the disk's room: a name or path too long for it, every name it could take
// already there, a rename refused as busy (a file mounted over its name) or
// across devices, a folder that refuses new names for other reasons.
static int SaysNothingOfRoom(int error) {
    return error == ENAMETOOLONG || error == EEXIST || error == EBUSY || error == EXDEV || error == EPERM ||
           error == EACCES;
}

enum Replacement { REPLACED, NOT_REPLACED, WRITE_IN_PLACE };

static char OldAttributeNames[XATTR_LIST_MAX];
static char MadeAttributeNames[XATTR_LIST_MAX];
static char AttributeValue[XATTR_SIZE_MAX];

// The length of a list of attribute names, each ending in a zero byte: 0 on a
// file system without extended attributes, -1 when listing failed.
static ssize_t ListedLength(ssize_t listed) { return listed < 0 && errno == ENOTSUP ? 0 : listed; }

static int NameListed(const char* names, ssize_t length, const char* name) {
    for (const char* at = names; at < names + length; at += strlen(at) + 1)
        if (strcmp(at, name) == 0) return 1;
    return 0;
}

// The old file's extended attributes (its ACL among them) given to the new one,
// and those the new one got from its folder (a default ACL) but the old one lacks
// taken away; 0, or -1 where any of them can't be.
static int CopyAttributes(const char* file, int descriptor) {
    ssize_t oldLength = ListedLength(llistxattr(file, OldAttributeNames, sizeof OldAttributeNames));
    ssize_t madeLength = ListedLength(flistxattr(descriptor, MadeAttributeNames, sizeof MadeAttributeNames));
    if (oldLength < 0 || madeLength < 0) return -1;
    for (const char* name = MadeAttributeNames; name < MadeAttributeNames + madeLength; name += strlen(name) + 1)
        if (!NameListed(OldAttributeNames, oldLength, name) && fremovexattr(descriptor, name) != 0) return -1;
    for (const char* name = OldAttributeNames; name < OldAttributeNames + oldLength; name += strlen(name) + 1) {
        ssize_t valueLength = lgetxattr(file, name, AttributeValue, sizeof AttributeValue);
        if (valueLength < 0 || fsetxattr(descriptor, name, AttributeValue, (size_t)valueLength, 0) != 0) return -1;
    }
    return 0;
}

// The new file given the old one's owner, group, mode and extended attributes;
// where the owner or an attribute can't be given, the save goes in place instead.
static Replacement KeepWhatTheFileIs(int descriptor, const char* file, const struct stat* old) {
    struct stat made;
    if (fstat(descriptor, &made) != 0) return NOT_REPLACED;
    // root may give it any owner, another user at most a group of their own
    if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        fchown(descriptor, old->st_uid, old->st_gid) != 0)
        return WRITE_IN_PLACE;
    if (fchmod(descriptor, old->st_mode & PERMISSION_BITS) != 0) return NOT_REPLACED;
    return CopyAttributes(file, descriptor) == 0 ? REPLACED : WRITE_IN_PLACE;
}

// The bytes in a new file that is what the old one was, renamed over the old
// file once complete on disk; old is null for a file not there yet.
static Replacement ReplaceFile(const char* file, const struct stat* old, const void* bytes, int length) {
    char temporary[PATH_MAX];
    int descriptor = CreateTemporary(file, temporary);
    if (descriptor < 0) return SaysNothingOfRoom(errno) ? WRITE_IN_PLACE : NOT_REPLACED;
    Replacement result = old ? KeepWhatTheFileIs(descriptor, file, old) : REPLACED;
    if (result == REPLACED && (WriteAll(descriptor, (const char*)bytes, length) != 0 || fsync(descriptor) != 0))
        result = NOT_REPLACED;
    if (close(descriptor) != 0 && result == REPLACED) result = NOT_REPLACED;
    if (result == REPLACED && rename(temporary, file) != 0)
        result = SaysNothingOfRoom(errno) ? WRITE_IN_PLACE : NOT_REPLACED;
    if (result != REPLACED) unlink(temporary);
    else if (SyncFolder(file) != 0) result = NOT_REPLACED;
    return result;
}

int SysSaveFile(const char* target, const void* bytes, int length) {
    char file[PATH_MAX];
    if (FollowLinks(target, file) != 0) return -1;
    struct stat status;
    const struct stat* old = &status;
    if (lstat(file, &status) != 0) {
        if (errno != ENOENT) return -1;
        old = nullptr;
    } else {
        if (!S_ISREG(status.st_mode)) return -1;
        // Read-only: refused by access, or no write bit at all (root passes access regardless).
        if (access(file, W_OK) != 0 || !(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return -1;
        char folder[PATH_MAX];
        FolderOf(file, folder);
        if (status.st_nlink > 1 || access(folder, W_OK | X_OK) != 0) return WriteInPlace(file, old, bytes, length);
    }
    Replacement result = ReplaceFile(file, old, bytes, length);
    if (result == WRITE_IN_PLACE) return WriteInPlace(file, old, bytes, length);
    return result == REPLACED ? 0 : -1;
}

FILE* SysOpenFileForReading(const char* name) {
    // Opened without waiting, as a FIFO would have it wait for a writer, and taken
    // only when it is a regular file, which reads never block on.
    int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status;
    int flags = fcntl(descriptor, F_GETFL);
    FILE* file = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = fdopen(descriptor, "rb");
    if (!file) close(descriptor);
    return file;
}
