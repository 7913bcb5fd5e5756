#pragma once
// For the start-up benchmark only: with QM_FIRST_PAINT_LOG naming a file, the program writes
// there the monotonic clock (nanoseconds, CLOCK_MONOTONIC) at the first paint of the data list
// with rows in it, once. Without the variable nothing is installed.
namespace qm {

void logFirstPaintWithRows();

} // namespace qm
