/*
 * Holds the definition, names, image handles and flags that the reader, the screens and the
 * drawing share. The sine and cosine tables stay zero until FillTrigTables runs.
 */
#include <math.h>
#include <string.h>

#include "editor.h"

int32_t DefinitionTable[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];
char SuitName[NAME_SIZE];
char TextureName[NAME_SIZE];
char DefinitionFileName[NAME_SIZE];
char LineBuffer[NAME_SIZE];

int32_t ImageTable[IMAGE_TABLE_SIZE];
int32_t TextureImage;

int32_t RunFlag = 1;
int32_t WindowedFlag;
unsigned char KeyStateTable[256];

const double DegreeToRadian = 3.141592654 / 180;
double SineTable[360];
double CosineTable[360];

void FillTrigTables(void) {
    for (int degree = 0; degree < 360; degree++) {
        double radians = degree * DegreeToRadian;
        SineTable[degree] = sin(radians);
        CosineTable[degree] = cos(radians);
    }
}

// Cuts longer names to NAME_SIZE - 1 bytes and always terminates; the buffers must not overlap.
void CopyName(char* to, const char* from) {
    size_t length = strnlen(from, NAME_SIZE - 1);
    memcpy(to, from, length);
    to[length] = 0;
}
