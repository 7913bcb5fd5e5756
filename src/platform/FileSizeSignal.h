#pragma once
// A file-size limit (ulimit -f) must not end the program in the middle of a write: by default
// the system kills a process that writes past it (SIGXFSZ, status 153), leaving no message and
// a temporary file behind. Ignored, the write fails with EFBIG instead, which every writer of
// the program reports ("ファイルが大きすぎます") while the old file stays whole.
namespace qm {

// Called first thing in main() of every program that writes the user's files; children
// started later inherit it.
void ignoreFileSizeSignal();

} // namespace qm
