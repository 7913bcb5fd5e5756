/*
 * Binds Oniguruma at run time through dlopen and dlsym, so the program needs neither its header
 * nor the library to build or start. LoadRegexLibrary must succeed first: it fills the Api table
 * that patterns call through, and until then compile returns null. A RegexPattern compiles in its
 * constructor, keeps either a regex or an error text, and refers back to its RegexLibrary for
 * later calls. Fuzzy patterns fold both the pattern and the searched text, and findAll maps its
 * hits back to offsets in the unfolded text.
 */
#include "RegexLibrary.h"

#include "FuzzyFold.h"
#include "platform/Cp932.h"

#include <dlfcn.h>
#include <mutex>

namespace qm {

namespace {

// The few Oniguruma types this adapter needs, as its public API declares them. The encoding
// and syntax objects are opaque: only their addresses are passed on.
using OnigUChar = unsigned char;
using OnigOptionType = unsigned int;
struct OnigEncodingType;
using OnigEncoding = OnigEncodingType*;
struct OnigSyntaxType;
struct OnigRegexType;
using OnigRegex = OnigRegexType*;
// The leading members of Oniguruma's match region, which its API documents as public.
struct OnigRegion {
    // The library fills this struct, so the order and types of the members must stay as its ABI
    // has them. beg and end are parallel arrays of num_regs byte offsets, with index 0 for the
    // whole match.
    int allocated;
    int num_regs;
    int* beg;
    int* end;
};
// Filled by onig_new when a pattern fails, and handed on to the error text function, which may
// quote the part of the pattern between par and par_end.
struct OnigErrorInfo {
    OnigEncoding enc;
    OnigUChar* par;
    OnigUChar* par_end;
};

constexpr OnigOptionType OnigOptionNone = 0U;
constexpr OnigOptionType OnigOptionIgnoreCase = 1U;
constexpr int OnigNormal = 0;
constexpr int OnigMaxErrorMessageLen = 90;

using InitializeFn = int (*)(OnigEncoding encodings[], int count);
using NewFn = int (*)(OnigRegex*, const OnigUChar* pattern, const OnigUChar* patternEnd, OnigOptionType option,
                      OnigEncoding enc, OnigSyntaxType* syntax, OnigErrorInfo* einfo);
using SearchFn = int (*)(OnigRegex, const OnigUChar* str, const OnigUChar* end, const OnigUChar* start,
                         const OnigUChar* range, OnigRegion* region, OnigOptionType option);
using FreeFn = void (*)(OnigRegex);
using RegionNewFn = OnigRegion* (*)();
using RegionFreeFn = void (*)(OnigRegion*, int freeSelf);
using VersionFn = const char* (*)();
using ErrorTextFn = int (*)(OnigUChar* buffer, int code, ...);

constexpr const char* DefaultLibrary = "libonig.so.5";

} // namespace

// Filled as a local object and moved into api_ only when complete, so a non-null api_ means that
// every required pointer is set. The optional ones must be tested before use.
struct RegexLibrary::Api {
    InitializeFn initialize = nullptr;
    NewFn create = nullptr;
    SearchFn search = nullptr;
    FreeFn free = nullptr;
    VersionFn version = nullptr;
    ErrorTextFn errorText = nullptr; // optional: only for the tool's message
    // Optional: where a match lies, for the viewer's highlights.
    RegionNewFn regionNew = nullptr;
    RegionFreeFn regionFree = nullptr;
    OnigEncoding sjis = nullptr;
    OnigSyntaxType* ruby = nullptr;
    std::once_flag initialized;
};

// Defined here rather than in the header because the unique_ptr to Api needs the complete type.
RegexLibrary::RegexLibrary() = default;

RegexLibrary::~RegexLibrary()
{
    // Patterns are freed through the library, which stays loaded for the life of the process.
    current_.reset();
}

bool RegexLibrary::LoadRegexLibrary()
{
    if (api_)
        return true;
    const QByteArray override = qgetenv(LibraryVariable);
    const QByteArray name = override.isEmpty() ? QByteArray(DefaultLibrary) : override;
    // A handle left by an earlier call that failed later on is used again. RTLD_NOW makes
    // unresolved functions fail here instead of at a first call in the middle of a search.
    if (!handle_)
        handle_ = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        return false;
    auto api = std::make_unique<Api>();
    const auto sym = [this](const char* symbol) { return dlsym(handle_, symbol); };
    api->initialize = reinterpret_cast<InitializeFn>(sym("onig_initialize"));
    api->create = reinterpret_cast<NewFn>(sym("onig_new"));
    api->search = reinterpret_cast<SearchFn>(sym("onig_search"));
    api->free = reinterpret_cast<FreeFn>(sym("onig_free"));
    api->version = reinterpret_cast<VersionFn>(sym("onig_version"));
    api->errorText = reinterpret_cast<ErrorTextFn>(sym("onig_error_code_to_str"));
    api->regionNew = reinterpret_cast<RegionNewFn>(sym("onig_region_new"));
    api->regionFree = reinterpret_cast<RegionFreeFn>(sym("onig_region_free"));
    // Data symbols: the encoding and the syntax are objects whose addresses the API takes.
    api->sjis = static_cast<OnigEncoding>(sym("OnigEncodingSJIS"));
    api->ruby = static_cast<OnigSyntaxType*>(sym("OnigSyntaxRuby"));
    if (!api->initialize || !api->create || !api->search || !api->free || !api->version || !api->sjis || !api->ruby)
        return false; // an entry point is missing: the library counts as absent
    OnigEncoding encodings[] = {api->sjis};
    if (api->initialize(encodings, 1) != OnigNormal)
        return false;
    api_ = std::move(api);
    return true;
}

bool RegexLibrary::isLoaded() const { return api_ != nullptr; }

QString RegexLibrary::versionText() const
{
    if (!api_)
        return {};
    return QStringLiteral("Oniguruma Ver.") + QString::fromLatin1(api_->version());
}

// The pattern keeps a reference to this library, so it must be destroyed before the library is. A
// non-null result may still be invalid: check isValid().
std::unique_ptr<RegexPattern> RegexLibrary::compile(QByteArrayView pattern, bool fuzzy) const
{
    if (!api_)
        return nullptr;
    return std::unique_ptr<RegexPattern>(new RegexPattern(*this, pattern, fuzzy));
}

bool RegexLibrary::CompilePattern(QByteArrayView pattern, bool fuzzy)
{
    // The old pattern goes first, so a failure never leaves it matching. A pattern that does not
    // compile stays current, which keeps its errorText() readable.
    current_.reset();
    current_ = compile(pattern, fuzzy);
    return current_ && current_->isValid();
}

bool RegexLibrary::MatchPattern(QByteArrayView text) { return current_ && current_->matches(text); }

RegexPattern::RegexPattern(const RegexLibrary& library, QByteArrayView pattern, bool fuzzy)
    : library_(library),
      fuzzy_(fuzzy)
{
    const RegexLibrary::Api& api = *library.api_;
    // The fuzzy pattern compares folded text: its literals are folded the same way as the
    // names, and ASCII case is left to Oniguruma's case-blind option.
    const QByteArray source = fuzzy ? fuzzy::foldPattern(pattern) : pattern.toByteArray();
    const auto* begin = reinterpret_cast<const OnigUChar*>(source.constData());
    OnigErrorInfo info{};
    OnigRegex regex = nullptr;
    const int rc = api.create(&regex, begin, begin + source.size(), fuzzy ? OnigOptionIgnoreCase : OnigOptionNone,
                              api.sjis, api.ruby, &info);
    if (rc == OnigNormal) {
        regex_ = regex;
        return;
    }
    if (regex)
        api.free(regex);
    if (api.errorText) {
        // Zero-filled with one byte to spare, so the text ends in a null. The message may quote
        // the pattern through info, so source must still be alive here.
        OnigUChar message[OnigMaxErrorMessageLen + 1] = {};
        api.errorText(message, rc, &info);
        error_ = QByteArray(reinterpret_cast<const char*>(message));
    }
    if (error_.isEmpty())
        error_ = "invalid pattern";
}

RegexPattern::~RegexPattern()
{
    if (regex_)
        library_.api_->free(static_cast<OnigRegex>(regex_));
}

bool RegexPattern::matches(QByteArrayView text)
{
    if (!regex_)
        return false;
    if (fuzzy_) {
        folded_.resize(0); // keeps its capacity
        fuzzy::foldInto(text, folded_);
        text = folded_;
    }
    const auto* begin = reinterpret_cast<const OnigUChar*>(text.data());
    const auto* end = begin + text.size();
    // An empty text can still match: "a*" finds an empty match at offset 0.
    if (!begin) { // an empty view may have no data; Oniguruma wants a valid range
        static const OnigUChar empty = 0;
        begin = end = &empty;
    }
    // The result is the match's byte offset, so 0 is a hit: in "abc", "a" gives 0 and "b" gives 1.
    // A mismatch and an error are both negative and count as no match. No region is passed, as the
    // position is not needed.
    return library_.api_->search(static_cast<OnigRegex>(regex_), begin, end, begin, end, nullptr, OnigOptionNone) >= 0;
}

std::vector<std::pair<qsizetype, qsizetype>> RegexPattern::findAll(QByteArrayView text)
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    const RegexLibrary::Api& api = *library_.api_;
    if (!regex_ || !api.regionNew || !api.regionFree || text.isEmpty())
        return found;
    std::vector<qsizetype> origins;
    QByteArray folded;
    QByteArrayView searched = text;
    if (fuzzy_) {
        folded = fuzzy::foldWithOrigins(text, origins);
        searched = folded;
    }
    OnigRegion* region = api.regionNew();
    if (!region)
        return found;
    const auto* begin = reinterpret_cast<const OnigUChar*>(searched.data());
    const auto* end = begin + searched.size();
    qsizetype at = 0;
    while (at <= searched.size()) {
        // Only the start moves; begin stays at the text's beginning, so anchors and look-behind
        // still see what precedes `at`. "^a" on "aa" therefore yields [0, 1) alone.
        const int r = api.search(static_cast<OnigRegex>(regex_), begin, end, begin + at, end, region, OnigOptionNone);
        if (r < 0 || region->num_regs < 1)
            break;
        const qsizetype matchBegin = region->beg[0];
        const qsizetype matchEnd = region->end[0];
        if (matchEnd > matchBegin) {
            // origins is indexed by folded byte offset. matchEnd can equal the folded size, so it
            // needs an entry for the end as well.
            if (fuzzy_)
                found.emplace_back(origins[size_t(matchBegin)], origins[size_t(matchEnd)]);
            else
                found.emplace_back(matchBegin, matchEnd);
            at = matchEnd;
        } else {
            // An empty match: go on after the character it stands before.
            if (matchBegin >= searched.size())
                break;
            // Without this step the same empty match would be found forever. "x*" on "axb" is
            // empty at 0, moves to 1, takes [1, 2), is empty at 2, then stops at 3. A double-byte
            // character is stepped over whole, so that no search starts on its trail byte.
            const auto lead = static_cast<unsigned char>(searched[matchBegin]);
            at = matchBegin + (cp932::isLeadByte(lead) && matchBegin + 1 < searched.size() ? 2 : 1);
        }
    }
    // The 1 frees the region itself along with its offset arrays.
    api.regionFree(region, 1);
    return found;
}

} // namespace qm
