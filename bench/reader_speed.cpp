// Reader speed: a generated definition file of a given size read through
// ReadDefinitionFile, against a plain read of the same bytes, with the process's
// peak memory. A hostile file is random mixes of keys, commas, CR, LF, digits
// and high bytes; a mixed one alternates lines of the sample suit with such junk.
// Neither holds a NUL byte or a line of commas alone, since either ends the
// reading; both end in a sentinel line and a single 0x1A.
//   reader_speed generate hostile|mixed MEGABYTES FILE   (1 MB = 10^6 bytes)
//   reader_speed measure FILE ROUNDS     the median round and the range of all
// Compiled with -fexec-charset=CP932, as the keys are Shift-JIS bytes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "editor.h"

enum {
    BLOCK_SIZE = 1 << 16,
    JUNK_LINE_LIMIT = 90,
    COMMA_RUN_LIMIT = 8, // a piece of nothing but commas would end the reading early
    SENTINEL_VALUE = 12345,
    WEIGHT_ENTRY = 2,
    TARGET_MB_PER_S = 100,
    END_OF_INPUT = 0x1A,
};
static const double BYTES_PER_MB = 1e6;

// Keys the reader knows, and near misses that it doesn't; never the end key.
static const char* const Keys[] = {
    "【性能設定】", "【パーツ設定】", "【武器設定】", "【スプライト】", "【その他】", "【ボーン設定】",
    "アームドスーツ名", "使用テクスチャ名", "重さ", "最高速度", "出力", "武器設定１", "武器設定５",
    "スプライト腕１", "スプライトターン", "オプションビット", "パンチタイプ", "ボーンベース", "ボーン右肩",
    "ベース座標", "重さ ", " 重さ", "武器設定1", "【設定終了", "設定終了】",
};
enum { KEY_COUNT = sizeof Keys / sizeof Keys[0] };
static const char Sentinel[] = "\n【性能設定】\n重さ,12345\n";

// Lines of the sample suit, for the mixed file.
static const char* const ValidLines[] = {
    "【性能設定】,,,,,\r\n", "アームドスーツ名,サンプル,,,,\r\n", "重さ,10,着地時のタイムラグ,,,\r\n",
    "最高速度,300,ダッシュ時の速度\r\n", "出力,20,ダッシュ加速度\r\n", "【武器設定】,Ｘ,Ｙ,武器番号,スプライト,隠しフラグ\r\n",
    "武器設定１,30,5,0,0,0\r\n", "武器設定５,24,-11,13,5,0\r\n", "【スプライト】\r\n",
    "スプライト腕１,182,3,16,11,2,1,\r\n", "スプライトターン,78,3,35,53,17,29,\r\n", "【その他】\r\n",
    "オプションビット,0,\r\n", "【ボーン設定】\r\n", "ボーンベース,-4,-19,\r\n", "ボーン右肩,0,0,\r\n",
};
enum { VALID_LINE_COUNT = sizeof ValidLines / sizeof ValidLines[0] };

static uint64_t RandomState = 0x9E3779B97F4A7C15ull;

static uint32_t Random(uint32_t below) {
    RandomState ^= RandomState << 13;
    RandomState ^= RandomState >> 7;
    RandomState ^= RandomState << 17;
    return (uint32_t)((RandomState >> 16) % below);
}

struct Output {
    FILE* file;
    unsigned char block[BLOCK_SIZE];
    size_t used;
    long long written;
    int commaRun;     // commas in a row, CRs not counted since the reader drops them
    bool onlyCommas;  // the line so far is commas alone (or nothing)
    int lineLength;   // bytes since the last LF, CRs not counted
};

static void PutRawByte(Output& out, unsigned char byte) {
    out.block[out.used++] = byte;
    out.written++;
    if (out.used == BLOCK_SIZE) {
        fwrite(out.block, 1, out.used, out.file);
        out.used = 0;
    }
}

static void PutByte(Output& out, unsigned char byte) {
    if (byte == 0 || byte == END_OF_INPUT) byte = '0';
    if (byte == ',' && out.commaRun >= COMMA_RUN_LIMIT) byte = '7';
    if (byte == '\n' && out.lineLength > 0 && out.onlyCommas) PutByte(out, 'x');
    if (byte == '\r') {
        PutRawByte(out, byte);
        return;
    }
    out.commaRun = byte == ',' ? out.commaRun + 1 : 0;
    out.onlyCommas = byte == '\n' || (out.onlyCommas && byte == ',');
    out.lineLength = byte == '\n' ? 0 : out.lineLength + 1;
    PutRawByte(out, byte);
}

static void PutText(Output& out, const char* text) {
    while (*text) PutByte(out, (unsigned char)*text++);
}

static void PutRun(Output& out, const char* alphabet, int count) {
    size_t size = strlen(alphabet);
    for (int i = 0; i < count; i++) PutByte(out, (unsigned char)alphabet[Random((uint32_t)size)]);
}

static void PutHighBytes(Output& out, int count) {
    for (int i = 0; i < count; i++) PutByte(out, (unsigned char)(0x80 + Random(0x80)));
}

static void PutChunk(Output& out) {
    switch (Random(10)) {
    case 0: case 1: PutText(out, Keys[Random(KEY_COUNT)]); break;
    case 2: case 3: PutRun(out, ",", 1 + (int)Random(4)); break;
    case 4: PutRun(out, "-+ 0123456789", 1 + (int)Random(14)); break;
    case 5: PutRun(out, "0123456789", 1 + (int)Random(12)); break;
    case 6: PutText(out, Random(2) ? "\r\n" : "\n"); break;
    case 7: PutRun(out, "\r", 1 + (int)Random(3)); break;
    case 8: PutHighBytes(out, 1 + (int)Random(40)); break;
    default: PutRun(out, "abcXYZ .%#\t", 1 + (int)Random(30)); break;
    }
}

// A line of junk: chunks until one ends the line, or it grows long.
static void PutJunkLine(Output& out) {
    while (out.lineLength < JUNK_LINE_LIMIT) {
        long long before = out.written;
        PutChunk(out);
        if (out.lineLength == 0 && out.written > before) return;
    }
    PutByte(out, '\n');
}

static int Generate(bool mixed, long long megabytes, const char* path) {
    static Output out;
    out.onlyCommas = true;
    out.file = fopen(path, "wb");
    if (!out.file) {
        perror(path);
        return 1;
    }
    long long size = (long long)(megabytes * BYTES_PER_MB);
    long long tail = (long long)sizeof Sentinel; // the sentinel lines and the 0x1A
    for (bool valid = true; out.written < size - tail - 256; valid = !valid) {
        if (!mixed)
            PutChunk(out);
        else if (valid)
            PutText(out, ValidLines[Random(VALID_LINE_COUNT)]);
        else
            PutJunkLine(out);
    }
    while (out.written < size - tail) PutByte(out, 'x');
    PutText(out, Sentinel);
    PutRawByte(out, END_OF_INPUT);
    fwrite(out.block, 1, out.used, out.file);
    return fclose(out.file) == 0 ? 0 : 1;
}

static double Seconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + now.tv_nsec / 1e9;
}

static long long PlainRead(const char* path) {
    static unsigned char block[BLOCK_SIZE];
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    long long total = 0;
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) total += (long long)got;
    fclose(file);
    return total;
}

// The sentinel at the end of the file is the last value set: the reader got there.
static bool ReaderRead(void) {
    DefinitionTable[SECTION_PERFORMANCE][WEIGHT_ENTRY][0] = 0;
    return ReadDefinitionFile() == 0 &&
           DefinitionTable[SECTION_PERFORMANCE][WEIGHT_ENTRY][0] == SENTINEL_VALUE;
}

struct Spread {
    double median, low, high;
};

static Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

static int Measure(const char* path, int rounds) {
    struct stat status;
    if (stat(path, &status) != 0 || strlen(path) >= NAME_SIZE) {
        fprintf(stderr, "reader_speed: no file %s\n", path);
        return 1;
    }
    CopyName(DefinitionFileName, path);
    double megabytes = (double)status.st_size / BYTES_PER_MB;
    std::vector<double> plainRates, readerRates, readerCpu, ratios;
    for (int round = 0; round < rounds; round++) {
        double start = Seconds(CLOCK_MONOTONIC);
        if (PlainRead(path) != (long long)status.st_size) {
            fprintf(stderr, "reader_speed: short plain read of %s\n", path);
            return 1;
        }
        double plain = Seconds(CLOCK_MONOTONIC) - start;
        start = Seconds(CLOCK_MONOTONIC);
        double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        if (!ReaderRead()) {
            fprintf(stderr, "reader_speed: the reader stopped before the end of %s\n", path);
            return 1;
        }
        double reader = Seconds(CLOCK_MONOTONIC) - start;
        readerCpu.push_back(Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
        plainRates.push_back(megabytes / plain);
        readerRates.push_back(megabytes / reader);
        ratios.push_back(reader / plain);
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    Spread reader = SpreadOf(readerRates), plain = SpreadOf(plainRates), cpu = SpreadOf(readerCpu),
           ratio = SpreadOf(ratios);
    printf("  %6.0f MB, %d rounds: reader %.1f MB/s (%.1f-%.1f; %.3f s CPU), plain read %.1f MB/s (%.1f-%.1f), "
           "reader %.1fx the plain read (%.1f-%.1f); peak RSS %ld KB; target at least %d MB/s: %s\n",
           megabytes, rounds, reader.median, reader.low, reader.high, cpu.median, plain.median, plain.low, plain.high,
           ratio.median, ratio.low, ratio.high, usage.ru_maxrss, TARGET_MB_PER_S,
           reader.median >= TARGET_MB_PER_S ? "met" : "NOT MET");
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "generate") == 0 &&
        (strcmp(argv[2], "hostile") == 0 || strcmp(argv[2], "mixed") == 0))
        return Generate(strcmp(argv[2], "mixed") == 0, atoll(argv[3]), argv[4]);
    if (argc == 4 && strcmp(argv[1], "measure") == 0 && atoi(argv[3]) > 0) return Measure(argv[2], atoi(argv[3]));
    fprintf(stderr, "usage: reader_speed generate hostile|mixed MEGABYTES FILE | reader_speed measure FILE ROUNDS\n");
    return 2;
}
