/*
 * Answers each call with the fixed machine mode 1.
 */
#include "platform/system.h"

uint8_t DosGetMachineMode() { return 1; }
