#pragma once
// The exit statuses of quillmap-find (listed in its --help).

namespace qm::find {

inline constexpr int ExitOk = 0;             // the search ran over every log of the range
inline constexpr int ExitLogsUnreadable = 1; // some logs could not be read; the others' hits are printed
inline constexpr int ExitUsage = 2;          // bad options, range file or pattern: nothing searched
inline constexpr int ExitOutputFailed = 3;   // the hits could not be written to standard output

} // namespace qm::find
