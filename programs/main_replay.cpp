// as-editor-replay: runs the editor headless on a script of timed input events.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor.h"
#include "replay.h"

// Reads the arguments, loads the whole script, hands over the vertical-blank and clock settings,
// and then calls the editor's WinMain. That order means the settings and input are in place before
// the editor starts. Wrong arguments, an unreadable script and one the loader refuses each end
// with status 2, without calling WinMain.
enum { EXIT_BAD_INPUT = 2, SHOW_NORMAL = 1 };

static int Usage(void) {
    fprintf(stderr, "usage: as-editor-replay [--no-vblank] [--clock-start MS] SCRIPT\n");
    return EXIT_BAD_INPUT;
}

static bool ParseClockStart(const char* text, uint32_t* ms) {
    // strtoull would take leading spaces and a sign, and turn "-1" into a huge number, so the
    // first character must be a digit.
    if (text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    // "4294967295" passes; "4294967296" is too large for the 32-bit clock, and "12x" stops at the
    // x. On failure *ms keeps its value.
    if (errno != 0 || *end != 0 || value > UINT32_MAX) return false;
    *ms = (uint32_t)value;
    return true;
}

static bool ReadWholeFile(const char* path, std::string* text) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

int main(int argc, char** argv) {
    bool vblankAvailable = true;
    uint32_t clockStartMs = 0;
    const char* scriptPath = nullptr;
    for (int at = 1; at < argc; at++) {
        if (strcmp(argv[at], "--no-vblank") == 0) {
            vblankAvailable = false;
        } else if (strcmp(argv[at], "--clock-start") == 0) {
            if (at + 1 >= argc || !ParseClockStart(argv[at + 1], &clockStartMs)) return Usage();
            // Steps over the number, which would otherwise be taken for the script's path.
            at++;
        } else if (argv[at][0] == '-' || scriptPath) {
            return Usage();
        } else {
            scriptPath = argv[at];
        }
    }
    if (!scriptPath) return Usage();

    std::string script, error;
    if (!ReadWholeFile(scriptPath, &script)) {
        fprintf(stderr, "as-editor-replay: cannot read %s: %s\n", scriptPath, strerror(errno));
        return EXIT_BAD_INPUT;
    }
    if (!ReplayLoadScript(script, &error)) {
        fprintf(stderr, "as-editor-replay: %s: %s\n", scriptPath, error.c_str());
        return EXIT_BAD_INPUT;
    }
    ReplaySetVBlankAvailable(vblankAvailable);
    ReplaySetClockStart(clockStartMs);

    char commandLine[] = "";
    int result = WinMain(nullptr, nullptr, commandLine, SHOW_NORMAL);
    // A close by the runner outranks whatever WinMain returned.
    if (ReplayClosedByRunner()) {
        fprintf(stderr, "as-editor-replay: the runner closed the window %d s after the last line\n",
                REPLAY_CLOSE_AFTER_MS / 1000);
        return EXIT_CLOSED_BY_RUNNER;
    }
    // An exit status holds 8 bits: -1 becomes 255, and 256 becomes 0.
    return result & 0xFF;
}
