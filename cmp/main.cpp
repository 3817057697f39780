#include "cmp/zelcmp.h"
#include "platform/system.h"

int main(int argc, char** argv) { DosExit(zelcmp::CmpMain(argc, argv)); }
