#pragma once
// The text of quillmap-find --help.

namespace qm::find {

extern const char HelpText[];

} // namespace qm::find
