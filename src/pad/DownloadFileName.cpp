#include "DownloadFileName.h"

#include "platform/Cp932.h"

namespace qm {

namespace {

constexpr char Blank = ' ';
// "／"; its bytes can straddle two characters, so it is looked for at character starts.
constexpr QByteArrayView FullWidthSlash = "\x81\x5E";

QByteArrayView trimBlanks(QByteArrayView s)
{
    while (!s.isEmpty() && s.front() == Blank)
        s = s.sliced(1);
    while (!s.isEmpty() && s.back() == Blank)
        s.chop(1);
    return s;
}

// "NAME.EXT text": the part before the dot, trimmed, then the dot, up to five more bytes and
// the blank that ends the extension. A dot after the twelfth byte or a longer extension is no
// file name of this shape.
QByteArray joinNameAndExtension(QByteArrayView s)
{
    const qsizetype dot = s.indexOf('.');
    if (dot < 0 || dot >= 12)
        return s.toByteArray();
    const QByteArrayView tail = s.sliced(dot);
    const qsizetype blank = tail.indexOf(Blank);
    if (blank < 0 || blank >= 7)
        return s.toByteArray();
    return trimBlanks(s.first(dot)).toByteArray() + tail.first(blank + 1).toByteArray();
}

} // namespace

QByteArray DataNameToFileName(QByteArrayView name)
{
    QByteArray s = joinNameAndExtension(name);

    if (const qsizetype slash = s.indexOf('/'); slash >= 0) {
        s.truncate(slash);
        if (const qsizetype wide = cp932::findOnBoundary(s, FullWidthSlash); wide >= 0)
            s.truncate(wide);
    } else if (const qsizetype wide = cp932::findOnBoundary(s, FullWidthSlash); wide >= 0) {
        s.truncate(wide);
    } else if (const qsizetype blank = s.indexOf(Blank); blank >= 0) {
        s.truncate(blank + 1);
    }

    s.replace(":", "");
    return s;
}

bool IsPlainFileName(QByteArrayView name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('\0'))
        return false;
    const QString text = cp932::toUnicode(name);
    return !text.contains(u'/') && !text.contains(u'\\') && !text.contains(QChar::ReplacementCharacter);
}

} // namespace qm
