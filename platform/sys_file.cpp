// Files that must never be left half-written.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"

enum { TEMPORARY_NAME_SIZE = 160 };

static int WriteAll(int descriptor, const char* bytes, int length) {
    while (length > 0) {
        ssize_t written = write(descriptor, bytes, (size_t)length);
        if (written <= 0) return -1;
        bytes += written;
        length -= (int)written;
    }
    return 0;
}

// Writes the bytes to a fresh file beside the target and renames it over the
// target only once it is complete on disk, so a failed save leaves the old file.
int SysReplaceFile(const char* target, const void* bytes, int length) {
    struct stat old;
    int targetExists = stat(target, &old) == 0;
    if (targetExists) {
        if (!S_ISREG(old.st_mode)) return -1;
        // Read-only: refused by access, or no write bit at all (root passes access regardless).
        if (access(target, W_OK) != 0 || !(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return -1;
    }
    char temporary[TEMPORARY_NAME_SIZE];
    snprintf(temporary, sizeof temporary, "%.*s.tmp%ld", TEMPORARY_NAME_SIZE - 32, target, (long)getpid());
    // A file of this name can only be left over from an earlier run that died mid-save.
    unlink(temporary);
    int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return -1;
    int failed = targetExists && fchmod(descriptor, old.st_mode & 07777) != 0;
    failed = failed || WriteAll(descriptor, (const char*)bytes, length) != 0;
    failed = failed || fsync(descriptor) != 0;
    failed = close(descriptor) != 0 || failed;
    failed = failed || rename(temporary, target) != 0;
    if (failed) {
        unlink(temporary);
        return -1;
    }
    return 0;
}


FILE* SysOpenFileForReading(const char* name) {
    FILE* file = fopen(name, "rb");
    struct stat status;
    if (file && (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
        fclose(file);
        return nullptr;
    }
    return file;
}
