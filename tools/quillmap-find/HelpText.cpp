#include "HelpText.h"

namespace qm::find {

const char HelpText[] = R"(Usage: quillmap-find [OPTION]... --log PATH:GO:NUMBER...
Searches Quillmap/Tidewire library listing logs for data items and prints the hits.

The range (where to look), in order; the first occurrence of an item wins:
  --log PATH:GO:NUMBER   a listing log with its forum's GO word (at most 10 bytes) and
                         library number (0 to 65535); repeatable; PATH may itself contain
                         ':'; a library has one log (the same GO word and number with two
                         different logs is refused)
  --range-file FILE      range entries, one per line: GO<TAB>NUMBER<TAB>PATH (UTF-8)

What to look for (all given tests must pass; none given: every distinct item):
  -n, --name TEXT        text in the data name; ASCII letter case is ignored unless
                         --case-sensitive; found only where it starts a character
  -x, --explanation TEXT text in an explanation the item's listing holds for it (the
                         listing's ".lfd" file, each capture of the item): in the lines
                         after the number line and before the prompt, one line at a
                         time; tested as --name is, with the same options below
  -s, --case-sensitive   compare the bytes exactly (needs --name or --explanation)
  -e, --regex            TEXT is a regular expression (Oniguruma, Ruby syntax, CP932;
                         letter case counts; needs --name or --explanation)
  -z, --fuzzy            fuzzy regular expression ("あいまい検索"): ignores letter case,
                         full-/half-width letters, digits and katakana, hiragana/katakana
                         (implies --regex; needs --name or --explanation; not with
                         --case-sensitive)
  -u, --uploader ID      uploader ID, exactly (at most 8 bytes)
  -d, --date YYYY/MM/DD  items dated on or after this day; listed two-digit years 00-50
                         are 2000-2050, 51-99 are 1951-1999
      --on-or-before     ... on or before the day instead (needs --date)
  -r, --refs N           items referenced at least N times (N >= 1)
      --refs-at-most     ... at most N times instead (needs --refs)
  -k, --size-kb N        items of at least N KB (N x 1024 bytes, N >= 1)
      --size-at-most     ... of at most N KB instead (needs --size-kb)
TEXT, ID and GO are read as UTF-8 and must be text that CP932 can hold; TEXT has at most
255 bytes in CP932. An option that takes a value may be given once.

Output (one hit per line, lines end with LF):
  (default)              the listing line as Quillmap writes it (number, uploader ID,
                         date, size, reference count, kind, name), a TAB, the GO word, a
                         TAB, the library number, in the locale's character encoding
                         (LC_ALL, LC_CTYPE, LANG); bytes that do not convert and control
                         bytes are written as \xNN (two hex digits) and a backslash as
                         \\, so nothing is lost
      --raw              the same lines with the data bytes as stored (CP932)
      --json             one JSON object (UTF-8) per hit: number, uploader, date (ISO
                         8601, the century as --date reads it; null when the listed date
                         is no day), dateListed (the date as listed), size (bytes),
                         references, kind, name, go (the GO word), library, log (the
                         listing log's path); a text whose bytes are not all valid CP932
                         shows U+FFFD for them and is followed by the same key with
                         "Bytes" appended (e.g. nameBytes): the stored bytes in hexadecimal;
                         with --explanation also explanationLine (the first line that
                         matched) and explanationOffset (its byte offset in the file)
  -c, --count            print only the number of hits (not with --raw or --json)
At most 10000 hits are found; when that limit stops the search, a note goes to standard
error. Each log that cannot be read is named there with the reason, and the search goes
on without it. With --explanation, the number of logs without an explanation file is
noted there once (their items fail that test; this is no error).

Other:
      --threads N        logs read at once (1 to 64; default: one per core, at most 16)
      --line-by-line     read every line with the reference reader (slow; same results)
  -h, --help             this text

Exit status:
  0  the search ran over every log of the range (with or without hits)
  1  some logs of the range could not be read (named on standard error); the hits of the
     others are printed
  2  bad options, a range file that cannot be read, or a pattern that cannot be used
     (--regex and --fuzzy also need the library libonig.so.5); nothing is searched
  3  the hits could not be written to standard output
)";

} // namespace qm::find
