#pragma once
// quillmap-find's --help and manual page, made from the option table in the user's language.
#include <QString>

namespace qm::find {

// The text of --help.
QString helpText();

// The manual page (troff, man macros); the build writes it in English and in Japanese.
QString manualPage();

} // namespace qm::find
