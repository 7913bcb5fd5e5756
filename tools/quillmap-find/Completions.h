#pragma once
// Shell completion scripts for quillmap-find, made from the option table: the build writes
// them for bash, zsh and fish and installs them where each shell looks. Completing --forum and
// --library asks the program itself for the running Tidewire's range (--list-range), so they
// offer nothing while Tidewire is not running.
#include <QString>

namespace qm::find {

// The script for "bash", "zsh" or "fish"; empty for any other name.
QString completionScript(const QString& shell);

} // namespace qm::find
