#include "editor.h"

int WriteDefinitionFile(void) { return -1; }
int ReadDefinitionFile(void) { return 0; }
int32_t DecimalValue(const char*) { return 0; }
