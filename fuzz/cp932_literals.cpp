// cp932_literals IN OUT: copies a UTF-8 C++ source, turning every non-ASCII
// character inside a string or character literal into the octal escapes of its
// CP932 bytes, so a compiler without -fexec-charset=CP932 builds the same texts.
// Octal escapes stop after three digits, so none runs into the text after it,
// and a trail byte 0x5C stays a byte rather than starting an escape.
#include <iconv.h>
#include <stdio.h>

#include <string>

static bool ReadWholeFile(const char* path, std::string* text) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

static bool WriteWholeFile(const char* path, const std::string& text) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

static bool ToCp932(iconv_t converter, const std::string& utf8, std::string* cp932) {
    std::string in = utf8;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inAt = &in[0];
    size_t inLeft = in.size();
    char* outAt = &out[0];
    size_t outLeft = out.size();
    if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == (size_t)-1 || inLeft != 0) return false;
    cp932->assign(&out[0], (size_t)(outAt - &out[0]));
    return true;
}

static void PutOctal(std::string* out, unsigned char byte) {
    char escape[5];
    snprintf(escape, sizeof escape, "\\%03o", byte);
    out->append(escape);
}

static bool IsIdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

static int LineOf(const std::string& text, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at; i++) line += text[i] == '\n';
    return line;
}

// The literal opened by the quote at text[at], converted into out; the index
// after its closing quote, or 0 with a message when it can't be converted.
static size_t ConvertLiteral(iconv_t converter, const char* path, const std::string& text, size_t at,
                             std::string* out) {
    char quote = text[at];
    bool prefixed = at > 0 && IsIdentifierByte(text[at - 1]);
    out->push_back(text[at++]);
    while (at < text.size() && text[at] != quote && text[at] != '\n') {
        if (text[at] == '\\' && at + 1 < text.size()) {
            out->append(text, at, 2);
            at += 2;
            continue;
        }
        if (!((unsigned char)text[at] & 0x80)) {
            out->push_back(text[at++]);
            continue;
        }
        size_t runStart = at;
        while (at < text.size() && ((unsigned char)text[at] & 0x80)) at++;
        std::string cp932;
        if (prefixed || !ToCp932(converter, text.substr(runStart, at - runStart), &cp932)) {
            fprintf(stderr, "%s:%d: %s\n", path, LineOf(text, runStart),
                    prefixed ? "non-ASCII text in a prefixed literal"
                             : "text that is not UTF-8 or has no CP932 form");
            return 0;
        }
        for (unsigned char byte : cp932) PutOctal(out, byte);
    }
    if (at >= text.size() || text[at] != quote) {
        fprintf(stderr, "%s:%d: unterminated literal\n", path, LineOf(text, at));
        return 0;
    }
    out->push_back(text[at++]);
    return at;
}

// R"delim( ... )delim" is copied as it stands; it can hold no escapes, so no CP932 text.
static size_t CopyRawLiteral(const char* path, const std::string& text, size_t at, std::string* out) {
    size_t open = text.find('(', at);
    size_t close = open == std::string::npos ? open : text.find(")" + text.substr(at + 1, open - at - 1) + "\"", open);
    if (close == std::string::npos) {
        fprintf(stderr, "%s:%d: unterminated raw literal\n", path, LineOf(text, at));
        return 0;
    }
    size_t end = close + (open - at) + 1;
    for (size_t i = at; i < end; i++) {
        if ((unsigned char)text[i] & 0x80) {
            fprintf(stderr, "%s:%d: non-ASCII text in a raw literal\n", path, LineOf(text, i));
            return 0;
        }
    }
    out->append(text, at, end - at);
    return end;
}

static bool Convert(const char* path, const std::string& text, std::string* out) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == (iconv_t)-1) {
        fprintf(stderr, "cp932_literals: this system's iconv has no CP932\n");
        return false;
    }
    bool ok = true;
    size_t at = 0;
    while (ok && at < text.size()) {
        if (text.compare(at, 2, "//") == 0) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end;
            out->append(text, at, end - at);
            at = end;
        } else if (text.compare(at, 2, "/*") == 0) {
            size_t end = text.find("*/", at + 2);
            end = end == std::string::npos ? text.size() : end + 2;
            out->append(text, at, end - at);
            at = end;
        } else if (text[at] == '"' && at > 0 && text[at - 1] == 'R') {
            size_t next = CopyRawLiteral(path, text, at, out);
            ok = next != 0;
            at = next;
        } else if (text[at] == '"' || (text[at] == '\'' && !(at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9'))) {
            // (a quote right after a digit is a digit separator, as in 1'000)
            size_t next = ConvertLiteral(converter, path, text, at, out);
            ok = next != 0;
            at = next;
        } else {
            out->push_back(text[at++]);
        }
    }
    iconv_close(converter);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: cp932_literals IN OUT\n");
        return 2;
    }
    std::string text, converted;
    if (!ReadWholeFile(argv[1], &text)) {
        fprintf(stderr, "cp932_literals: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!Convert(argv[1], text, &converted)) return 1;
    if (!WriteWholeFile(argv[2], converted)) {
        fprintf(stderr, "cp932_literals: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
