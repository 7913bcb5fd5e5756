// Registry export parser: any bytes parse without reading outside them or throwing; what it
// keeps obeys the format's rules, and the values read back as their types say.
#include "platform/RegExport.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qm::RegExport reg = qm::parseRegExport(bytes);
    if (reg.format == qm::RegExport::Format::Unknown) {
        check(reg.keys.isEmpty());
        check(!reg.problems.isEmpty());
        return 0;
    }
    QSet<QString> paths;
    for (const qm::RegKey& k : reg.keys) {
        check(!k.path.isEmpty());
        check(!k.path.endsWith(u'\\'));
        // One key per path, letter case ignored.
        check(!paths.contains(k.path.toLower()));
        paths.insert(k.path.toLower());
        check(reg.key(k.path) == &k);
        QSet<QString> names;
        for (const qm::RegValue& v : k.values) {
            check(!names.contains(v.name.toLower()));
            names.insert(v.name.toLower());
            check(v.line >= 2);
            // dword: always gives four bytes; hex(4): may give any number.
            if (v.type == qm::RegValue::Dword && v.data.size() == 4)
                check(v.integer().has_value());
            if (v.type == qm::RegValue::String || v.type == qm::RegValue::ExpandString)
                check(v.text().has_value());
            else if (v.type != qm::RegValue::MultiString)
                check(!v.text().has_value());
        }
    }
    return 0;
}
