// What a process may leave behind it: children, shared memory, open files.
#pragma once

bool NoChildLeft(void);  // none running, none waiting to be reaped
int SharedMappings(void); // this process's mappings of shared anonymous memory
int OpenFiles(void);
