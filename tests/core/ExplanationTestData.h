#pragma once
// Builds explanation files in CP932 from readable text, remembering where each block lies.
#include "core/DataTable.h"
#include "support/Cp932Text.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qm::test {

inline const QString PromptDownload = QStringLiteral("処理 (1:ダウンロード  E:終了)");
inline const QString PromptOkNg = QStringLiteral("項目 (1:OK  2:NG  E:終了)");
inline const QString PromptNext = QStringLiteral("処理 (1:ダウンロード  S:次データ  E:終了)");

struct LfdRange {
    qint32 start = -1;
    qint32 end = -1;
};

class LfdBuilder final {
public:
    // Lines end with CR LF, or with `lineEnds` in turn.
    LfdBuilder() = default;
    explicit LfdBuilder(QList<QByteArray> lineEnds) : ends_(std::move(lineEnds)) {}
    // Appends one line and its line end; returns the offset where it starts.
    qint32 raw(const QByteArray& bytes)
    {
        const qint32 at = pos();
        bytes_ += bytes + ends_[lines_++ % ends_.size()];
        return at;
    }
    qint32 line(const QString& text) { return raw(sj(text)); }
    // A header line, a number line and `lines` (field lines, text, prompt). The range runs
    // from the header to the end of the last line given.
    LfdRange block(const QString& name, const QString& number, const QStringList& lines)
    {
        LfdRange r;
        r.start = line(QStringLiteral("データ名：") + name);
        line(number);
        for (const QString& l : lines)
            line(l);
        r.end = pos();
        return r;
    }
    // The usual capture: fields, a data number line, one line of text and a prompt.
    LfdRange capture(const QString& name, const QString& number, const QString& forum = QStringLiteral("FGAME"),
                     const QString& library = QStringLiteral("3"), const QString& dataNumber = QStringLiteral("123"))
    {
        return block(name, number,
                     {QStringLiteral("  フォーラム名：") + forum, QStringLiteral("ライブラリ番号：") + library,
                      QStringLiteral("    データ番号：") + dataNumber, QStringLiteral("説明文です。"), PromptDownload});
    }
    qint32 pos() const { return static_cast<qint32>(bytes_.size()); }
    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }
private:
    QByteArray bytes_;
    QList<QByteArray> ends_{"\r\n"};
    qsizetype lines_ = 0;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A record as the listing reader leaves it.
inline DataRecord& addRecord(DataTable& table, int slot, const QString& name, DataState state = State::Listed)
{
    DataRecord& r = table.create(slot);
    r.Number = slot;
    r.Name = sj(name);
    r.State = state;
    return r;
}

} // namespace qm::test
