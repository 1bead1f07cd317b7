// The files the designer names: a save keeps what the file is (the links to it,
// its mode, its owner) and a failed one leaves no temporary behind; an open for
// reading never waits.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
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

// Cut to length 0 and written through the file itself, so every name it has,
// its owner and its mode stay; killed midway, it is left part-written.
static int WriteInPlace(const char* file, const struct stat* old, const void* bytes, int length) {
    // (no wait if the name was meanwhile given to a FIFO: the check below refuses it)
    int descriptor = open(file, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat opened;
    int failed = fstat(descriptor, &opened) != 0 || opened.st_dev != old->st_dev || opened.st_ino != old->st_ino;
    failed = failed || ftruncate(descriptor, 0) != 0;
    failed = failed || WriteAll(descriptor, (const char*)bytes, length) != 0;
    failed = failed || fsync(descriptor) != 0;
    failed = close(descriptor) != 0 || failed;
    return failed ? -1 : 0;
}

// A new file beside the target under a name nothing has yet; its descriptor, or -1.
static int CreateTemporary(const char* file, char temporary[PATH_MAX]) {
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; attempt++) {
        if (snprintf(temporary, PATH_MAX, "%s.tmp%ld%02d", file, (long)getpid(), attempt) >= PATH_MAX) return -1;
        int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

enum Replacement { REPLACED, NOT_REPLACED, OWNER_NOT_KEPT };

// The bytes in a new file that gets the old one's owner, group and mode, renamed
// over the old file once complete on disk; old is null for a file not there yet.
static Replacement ReplaceFile(const char* file, const struct stat* old, const void* bytes, int length) {
    char temporary[PATH_MAX];
    int descriptor = CreateTemporary(file, temporary);
    if (descriptor < 0) return NOT_REPLACED;
    Replacement result = REPLACED;
    struct stat made;
    if (old && fstat(descriptor, &made) != 0) result = NOT_REPLACED;
    // root may give it any owner, another user at most a group of their own
    else if (old && (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
             fchown(descriptor, old->st_uid, old->st_gid) != 0)
        result = OWNER_NOT_KEPT;
    else if (old && fchmod(descriptor, old->st_mode & PERMISSION_BITS) != 0) result = NOT_REPLACED;
    if (result == REPLACED && (WriteAll(descriptor, (const char*)bytes, length) != 0 || fsync(descriptor) != 0))
        result = NOT_REPLACED;
    if (close(descriptor) != 0 && result == REPLACED) result = NOT_REPLACED;
    if (result == REPLACED && rename(temporary, file) != 0) result = NOT_REPLACED;
    if (result != REPLACED) unlink(temporary);
    return result;
}

int SysSaveFile(const char* target, const void* bytes, int length) {
    char file[PATH_MAX];
    if (FollowLinks(target, file) != 0) return -1;
    struct stat old;
    if (lstat(file, &old) != 0)
        return errno == ENOENT && ReplaceFile(file, nullptr, bytes, length) == REPLACED ? 0 : -1;
    if (!S_ISREG(old.st_mode)) return -1;
    // Read-only: refused by access, or no write bit at all (root passes access regardless).
    if (access(file, W_OK) != 0 || !(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return -1;
    char folder[PATH_MAX];
    FolderOf(file, folder);
    if (old.st_nlink > 1 || access(folder, W_OK | X_OK) != 0) return WriteInPlace(file, &old, bytes, length);
    Replacement result = ReplaceFile(file, &old, bytes, length);
    if (result == OWNER_NOT_KEPT) return WriteInPlace(file, &old, bytes, length);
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
