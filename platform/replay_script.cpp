// A replay script read line by line: the time, a verb of the one table below, its arguments.
#include "replay_script.h"

#include <errno.h>
#include <iconv.h>
#include <stdlib.h>

#include "platform.h"

// Turns script text into events and stops at the first line that does not read. ParseReplayScript
// cuts the text into lines and checks that times do not fall, ParseLine takes off the time and the
// verb, and ParseVerb looks the verb up in the table and has its arguments read by ParseText or
// ReadArguments. The reason for a failure travels up in why, and ParseReplayScript puts the line
// number before it. Numbers, button bits and key codes land in x and y, typed bytes and file names
// in bytes.
enum { KEY_COUNT = 256, BYTE_COUNT = 256, MAX_SCRIPT_MS_DIGITS = 12 };

// What follows a verb on its line.
enum Arguments {
    ARGUMENTS_NONE,
    ARGUMENTS_POINT,     // two whole numbers
    ARGUMENTS_BUTTON,    // left or right
    ARGUMENTS_KEY_CODE,  // 0-255
    ARGUMENTS_BYTE,      // 0-255
    ARGUMENTS_FILE_NAME, // one word
    ARGUMENTS_TEXT,      // the rest of the line after one space, '#' included
};

struct Verb {
    const char* name;
    ReplayEventKind kind;
    Arguments arguments;
    int count;         // words the arguments take
    const char* needs; // said of arguments that do not read
};

// ParseVerb adds needs to its message when ReadArguments fails, so it may be null only where that
// cannot happen: text goes to ParseText instead, and shot, close, deactivate and activate have
// nothing to check beyond the count.
static const Verb Verbs[] = {
    {"move", EVENT_MOVE, ARGUMENTS_POINT, 2, "two whole numbers"},
    {"press", EVENT_PRESS, ARGUMENTS_BUTTON, 1, "left or right"},
    {"release", EVENT_RELEASE, ARGUMENTS_BUTTON, 1, "left or right"},
    {"keydown", EVENT_KEY_DOWN, ARGUMENTS_KEY_CODE, 1, "a key code 0-255"},
    {"keyup", EVENT_KEY_UP, ARGUMENTS_KEY_CODE, 1, "a key code 0-255"},
    {"text", EVENT_TYPE, ARGUMENTS_TEXT, 0, nullptr},
    {"byte", EVENT_TYPE, ARGUMENTS_BYTE, 1, "a value 0-255"},
    {"shot", EVENT_SHOT, ARGUMENTS_FILE_NAME, 1, nullptr},
    {"close", EVENT_CLOSE, ARGUMENTS_NONE, 0, nullptr},
    {"deactivate", EVENT_DEACTIVATE, ARGUMENTS_NONE, 0, nullptr},
    {"activate", EVENT_ACTIVATE, ARGUMENTS_NONE, 0, nullptr},
};

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

static std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) at++;
        size_t start = at;
        while (at < text.size() && !IsBlank(text[at])) at++;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

static bool ParseInteger(const std::string& word, long long low, long long high, int* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a leftover error would
    // otherwise refuse a good number.
    errno = 0;
    long long parsed = strtoll(word.c_str(), &end, 10);
    // Anything left after the digits refuses the word, so 12x does not read as 12; value is
    // untouched on failure.
    if (errno != 0 || *end != 0 || parsed < low || parsed > high) return false;
    *value = (int)parsed;
    return true;
}

static bool ConvertToShiftJis(const std::string& utf8, std::string* sjis) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == (iconv_t)-1) return false;
    std::vector<char> in(utf8.begin(), utf8.end());
    // No character takes more than twice its UTF-8 length in CP932, and the extra byte keeps the
    // buffer from being empty for empty text.
    std::vector<char> out(utf8.size() * 2 + 1);
    char* inAt = in.data();
    size_t inLeft = in.size();
    char* outAt = out.data();
    size_t outLeft = out.size();
    size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (done == (size_t)-1 || inLeft != 0) return false;
    sjis->assign(out.data(), outAt - out.data());
    return true;
}

static bool WordIsButton(const std::string& word, int* bit) {
    if (word == "left") *bit = INPUT_MOUSE_LEFT;
    else if (word == "right") *bit = INPUT_MOUSE_RIGHT;
    else return false;
    return true;
}

static bool ParseText(const std::string& rest, ReplayEvent* event, std::string* why) {
    // Only the one separating space is dropped, so any further spaces are typed. A line ending
    // right after the verb is accepted as empty text, while a tab there is refused.
    if (!rest.empty() && rest[0] != ' ') {
        *why = "text must be followed by one space";
        return false;
    }
    if (!ConvertToShiftJis(rest.empty() ? rest : rest.substr(1), &event->bytes)) {
        *why = "text is not UTF-8 that Shift-JIS can hold";
        return false;
    }
    return true;
}

// Words of the verb's count into event; false when one does not read.
static bool ReadArguments(Arguments arguments, const std::vector<std::string>& words, ReplayEvent* event) {
    int value = 0;
    switch (arguments) {
    case ARGUMENTS_POINT:
        return ParseInteger(words[0], INT32_MIN, INT32_MAX, &event->x) &&
               ParseInteger(words[1], INT32_MIN, INT32_MAX, &event->y);
    case ARGUMENTS_BUTTON: return WordIsButton(words[0], &event->x);
    case ARGUMENTS_KEY_CODE: return ParseInteger(words[0], 0, KEY_COUNT - 1, &event->x);
    case ARGUMENTS_BYTE:
        if (!ParseInteger(words[0], 0, BYTE_COUNT - 1, &value)) return false;
        event->bytes.assign(1, (char)value);
        return true;
    case ARGUMENTS_FILE_NAME: event->bytes = words[0]; return true;
    case ARGUMENTS_NONE:
    case ARGUMENTS_TEXT: return true;
    }
    return true;
}

static const Verb* FindVerb(const std::string& name) {
    for (const Verb& verb : Verbs)
        if (name == verb.name) return &verb;
    return nullptr;
}

// The arguments of one verb into event; false with the reason in why.
static bool ParseVerb(const std::string& name, const std::string& rest, ReplayEvent* event, std::string* why) {
    const Verb* verb = FindVerb(name);
    if (!verb) {
        *why = "unknown verb '" + name + "'";
        return false;
    }
    event->kind = verb->kind;
    if (verb->arguments == ARGUMENTS_TEXT) return ParseText(rest, event, why);
    // A comment may touch the last argument: " 1 2#there" is cut to " 1 2". For the same reason a
    // shot's file name cannot hold '#'.
    std::vector<std::string> words = SplitWords(rest.substr(0, rest.find('#')));
    // ReadArguments indexes words without looking at its size, so the count has to match first.
    if (words.size() != (size_t)verb->count) {
        *why = name + " takes " + std::to_string(verb->count) + " argument" + (verb->count == 1 ? "" : "s") +
               ", not " + std::to_string(words.size());
        return false;
    }
    if (!ReadArguments(verb->arguments, words, event)) {
        *why = name + " needs " + verb->needs;
        return false;
    }
    return true;
}

// One line; false with the reason in why. A line holding no event leaves isEvent false.
static bool ParseLine(const std::string& line, ReplayEvent* event, bool* isEvent, std::string* why) {
    size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) at++;
    *isEvent = at < line.size() && line[at] != '#';
    if (!*isEvent) return true;
    size_t timeStart = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') at++;
    size_t digits = at - timeStart;
    // The time must end at a blank or at the end of the line, so 100ms and -5 are refused here.
    if (digits == 0 || (at < line.size() && !IsBlank(line[at]))) {
        *why = "a line must start with its time in whole milliseconds";
        return false;
    }
    // Twelve digits give at most 999999999999 ms, which still fits in 64 bits once multiplied by
    // 1000. Leading zeros count as digits.
    if (digits > MAX_SCRIPT_MS_DIGITS) {
        *why = "time too large";
        return false;
    }
    event->timeUs = strtoull(line.substr(timeStart, digits).c_str(), nullptr, 10) * US_PER_MS;
    while (at < line.size() && IsBlank(line[at])) at++;
    size_t verbStart = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != '#') at++;
    if (at == verbStart) {
        *why = "no verb after the time";
        return false;
    }
    return ParseVerb(line.substr(verbStart, at - verbStart), line.substr(at), event, why);
}

bool ParseReplayScript(const std::string& text, std::vector<ReplayEvent>* events, std::string* error) {
    static const char ByteOrderMark[] = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark would otherwise be taken for the start of the first line's time.
    size_t at = text.compare(0, 3, ByteOrderMark) == 0 ? 3 : 0;
    uint64_t lastUs = 0;
    // Blank and comment lines are counted too, so an error gives the line's place in the whole
    // text.
    for (int lineNumber = 1; at < text.size(); lineNumber++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        ReplayEvent event = {};
        bool isEvent = false;
        std::string why;
        // Equal times pass, and their events keep the order of the lines.
        if (ParseLine(line, &event, &isEvent, &why) && isEvent && event.timeUs < lastUs)
            why = "time goes back (" + std::to_string(event.timeUs / US_PER_MS) + " after " +
                  std::to_string(lastUs / US_PER_MS) + ")";
        // ParseLine sets why whenever it fails, so this one check covers both a broken line and a
        // time that goes back. Events of earlier lines are already in the caller's vector by then.
        if (!why.empty()) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        if (!isEvent) continue;
        lastUs = event.timeUs;
        events->push_back(event);
    }
    return true;
}
