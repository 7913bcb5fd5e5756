#pragma once
// The translation context of quillmap-find's messages, --help and manual page: English in the
// source, the user's language from translations/ (loaded by loadTranslation).
#include <QCoreApplication>

namespace qm::find {

class FindText final {
    Q_DECLARE_TR_FUNCTIONS(FindText)
};

// Installs the translation for the user's language (LC_ALL, LC_MESSAGES, LANG, LANGUAGE as
// Qt reads them), looked for beside the installed program and in the build tree. English, the
// source language, needs none; a language without one stays English.
void loadTranslation();

} // namespace qm::find
