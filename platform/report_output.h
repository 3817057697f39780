// The report of a line-mode program on standard output, and whether all of
// it got there.
#pragma once

#include <cstdint>
#include <cstdio>

// Makes `stdout` a stream on handle 1 that keeps the code of the first write
// that failed and drops the rest of the report from then on, so a file that
// ran out of room ends with a whole beginning of the report and no gap in
// it. A write to a pipe whose reader has gone ends the program at once and
// quietly, as the pipe's signal does where it is not ignored. Called once,
// first thing in main; nothing has been written to stdout before.
void UseReportStream();

// Writes the `size` bytes from `data` on `out`, after what `out` holds. On
// the report stream they go to handle 1 at once, as the stream's own writes
// go (what the stream holds first), so that a program that builds large
// blocks of its report has them written without a copy into the stream;
// any other stream gets them through fwrite.
void WriteReportBlock(std::FILE* out, const char* data, size_t size);

// Flushes `out`. Returns 0 when every byte of the report reached it; else
// writes `message` (a format with one %d for the code) once on `err` and
// returns the code of the first failed write (29, write fault, where the
// stream cannot tell it).
uint16_t EndReport(std::FILE* out, std::FILE* err, const char* message);
