// The LZMA SDK's match finder as shipped (shipped/ShippedLzFind.c), under
// the names that file gives it.
#pragma once

extern "C" {
#include <lzma/LzFind.h>

void ShippedMatchFinder_Construct(CMatchFinder* p);
int ShippedMatchFinder_Create(CMatchFinder* p, UInt32 historySize, UInt32 keepAddBufferBefore, UInt32 matchMaxLen,
                              UInt32 keepAddBufferAfter, ISzAlloc* alloc);
void ShippedMatchFinder_Free(CMatchFinder* p, ISzAlloc* alloc);
void ShippedMatchFinder_CreateVTable(CMatchFinder* p, IMatchFinder* vTable);
}
