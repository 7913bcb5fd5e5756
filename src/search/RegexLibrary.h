#pragma once
// Regular-expression and fuzzy matching of data names, over Oniguruma loaded at run time.
// Patterns and texts are CP932 bytes, matched with Oniguruma's Shift_JIS encoding (which covers
// every CP932 lead and trail byte); nothing is converted. Without the library (or with a library
// that lacks an entry point) the program runs on and every match is false.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

class RegexLibrary;

// One compiled pattern. Not shared between threads: each thread that matches compiles its own.
class RegexPattern final {
public:
    ~RegexPattern();
    RegexPattern(const RegexPattern&) = delete;
    RegexPattern& operator=(const RegexPattern&) = delete;
    // True when the pattern compiled; a pattern that did not matches nothing.
    bool isValid() const { return regex_ != nullptr; }
    // True when `text` (CP932) contains a match; for a fuzzy pattern `text` is folded first.
    bool matches(QByteArrayView text);
    // Every match in `text`, left to right and not overlapping, as [begin, end) byte ranges of
    // `text` (for a fuzzy pattern, the characters whose folded form matched). Empty matches are
    // left out. Nothing when the library cannot report where a match lies.
    std::vector<std::pair<qsizetype, qsizetype>> findAll(QByteArrayView text);
    // Oniguruma's message for a pattern that did not compile (empty otherwise).
    QByteArray errorText() const { return error_; }
private:
    friend class RegexLibrary;
    RegexPattern(const RegexLibrary& library, QByteArrayView pattern, bool fuzzy);
    const RegexLibrary& library_;
    void* regex_ = nullptr;
    bool fuzzy_ = false;
    QByteArray folded_; // scratch for the folded text, kept to avoid allocating per match
    QByteArray error_;
};

class RegexLibrary final {
public:
    // Environment variable naming the library file to load instead of "libonig.so.5".
    static constexpr const char* LibraryVariable = "QUILLMAP_REGEX_LIBRARY";

    RegexLibrary();
    ~RegexLibrary();
    RegexLibrary(const RegexLibrary&) = delete;
    RegexLibrary& operator=(const RegexLibrary&) = delete;

    // Loads the library and looks up its entry points; false (and absent) when either fails.
    // Loading again after success does nothing and returns true.
    bool LoadRegexLibrary();
    bool isLoaded() const;
    // "Oniguruma Ver." and the library's version, e.g. "Oniguruma Ver.6.9.8"; empty when absent.
    QString versionText() const;

    // Compiles the one current pattern, replacing the previous one. False when the library is
    // absent or the pattern does not compile (then MatchPattern is false for every text).
    bool CompilePattern(QByteArrayView pattern, bool fuzzy);
    // True when `text` matches the current pattern; false without library or pattern.
    bool MatchPattern(QByteArrayView text);
    // The current pattern, or null.
    RegexPattern* currentPattern() const { return current_.get(); }

    // An independent compiled pattern (for a thread of its own); null when the library is absent.
    std::unique_ptr<RegexPattern> compile(QByteArrayView pattern, bool fuzzy) const;

    struct Api; // the resolved entry points
private:
    friend class RegexPattern;
    void* handle_ = nullptr;
    std::unique_ptr<Api> api_;
    std::unique_ptr<RegexPattern> current_;
};

} // namespace qm
