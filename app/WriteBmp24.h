#pragma once
// The idle picture's file: an uncompressed 24-bit bitmap file of locked rows.
#include "platform/com/ComTypes.h"

// Writes the height rows of width pixels (blue, green, red; stride bytes apart, the first row
// the picture's top) to path, replacing any file there: the 14-byte file header, the 40-byte
// information header, then the rows bottom-up, each padded to a multiple of 4 bytes. 1 when
// the whole file was written; 0 otherwise (a size of 0, a stride shorter than a row, a file
// over 4 GiB, a file that cannot be created or a write that fails), and then no file is left.
int WriteBmp24(const wchar_t* path, const BYTE* firstRow, int width, int height, int stride);
