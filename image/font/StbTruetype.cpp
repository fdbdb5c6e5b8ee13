// The one instance of the stb_truetype implementation in the program.
//
// Font bytes come from outside: the font database checks what the library
// reads before a face is set up. Where stb_truetype would stop a debug build
// on data it does not expect, it reads on as a release build does: its
// buffer reads stay inside their bounds and answer 0 past them.
#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#undef STB_TRUETYPE_IMPLEMENTATION
