/* The LZMA SDK's match finder (LzFind.c as Debian's lzma-dev ships it),
 * compiled with prefetch hints in its hash step.
 *
 * Every position of the binary-tree match finder starts with three loads
 * that miss the cache on any input larger than it: the hash-table head of
 * the position's four bytes, the tree node of that head and the window
 * bytes there. The hints below ask for them some positions ahead, while
 * the finder works on the present one. A prefetch changes no value: the
 * matches found, and so the encoder's stream, are bit for bit those of the
 * shipped finder (tests/archive compares the two position by position).
 *
 * HASH4_CALC is the SDK's four-byte hash step of LzHash.h (used by the bt4
 * and hc4 finders, at every position they find matches for or skip),
 * redefined here with the hints before LzFind.c is included; its own
 * results are computed exactly as LzHash.h computes them. */
#include <lzma/LzHash.h>

/* How far ahead the hash-table heads are fetched; the tree nodes and window
 * bytes of the heads are fetched half as far ahead, once the heads are in
 * the cache. */
#define KESTRUNE_LZ_AHEAD 24
#define KESTRUNE_LZ_AHEAD_NODE (KESTRUNE_LZ_AHEAD / 2)

/* Nothing is read beyond the bytes the window holds. */
#define KESTRUNE_LZ_PREFETCH \
  if (p->streamPos - p->pos > KESTRUNE_LZ_AHEAD + 4) \
  { \
    const Byte *ahead = cur + KESTRUNE_LZ_AHEAD; \
    const Byte *near = cur + KESTRUNE_LZ_AHEAD_NODE; \
    UInt32 aheadTemp = p->crc[ahead[0]] ^ ahead[1]; \
    UInt32 nearTemp = p->crc[near[0]] ^ near[1]; \
    UInt32 head, delta; \
    __builtin_prefetch(p->hash + kFix4HashSize \
        + ((aheadTemp ^ ((UInt32)ahead[2] << 8) ^ (p->crc[ahead[3]] << 5)) & p->hashMask)); \
    __builtin_prefetch(p->hash + kFix3HashSize \
        + ((aheadTemp ^ ((UInt32)ahead[2] << 8)) & (kHash3Size - 1))); \
    head = p->hash[kFix4HashSize \
        + ((nearTemp ^ ((UInt32)near[2] << 8) ^ (p->crc[near[3]] << 5)) & p->hashMask)]; \
    delta = p->pos + KESTRUNE_LZ_AHEAD_NODE - head; \
    if (delta < p->cyclicBufferSize) \
    { \
      UInt32 nodePos = p->cyclicBufferPos + KESTRUNE_LZ_AHEAD_NODE; \
      if (nodePos >= p->cyclicBufferSize) \
        nodePos -= p->cyclicBufferSize; \
      __builtin_prefetch(p->son \
          + ((nodePos - delta + ((delta > nodePos) ? p->cyclicBufferSize : 0)) << 1)); \
      __builtin_prefetch(near - delta); \
    } \
  }

#undef HASH4_CALC
#define HASH4_CALC { \
  KESTRUNE_LZ_PREFETCH \
  { \
  UInt32 temp = p->crc[cur[0]] ^ cur[1]; \
  hash2Value = temp & (kHash2Size - 1); \
  hash3Value = (temp ^ ((UInt32)cur[2] << 8)) & (kHash3Size - 1); \
  hashValue = (temp ^ ((UInt32)cur[2] << 8) ^ (p->crc[cur[3]] << 5)) & p->hashMask; } }

#include <lzma/LzFind.c>
