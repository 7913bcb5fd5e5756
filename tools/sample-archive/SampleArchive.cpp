/*
 * Builds a made-up archive of CP932 forum logs, with a manifest and registry exports that describe
 * it. Forums, libraries and items are planned in memory first; the listing and explanation logs,
 * download files, manifest and exports are then written from that one plan, so they agree with
 * each other. Items picked for download are held as pointers into the plan, which must therefore
 * stay unchanged until the downloads are written. One random generator feeds the choices in
 * sequence, so an added, removed or moved draw changes what is generated after it. A failed write
 * or folder creation throws FileError and ends the run.
 */
#include "SampleArchive.h"

#include "RegWriter.h"
#include "Rng.h"

#include "platform/Cp932.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <cstdio>

namespace qm::sample {

namespace {

// Written as the start of the manifest's first line and looked for by prepareFolder before it
// deletes anything. If this text changes, folders made with the old text are refused.
const QByteArray ManifestMarker = "# tidewire-standin manifest written by quillmap-sample-archive";

// Texts are held as CP932 bytes from here on, so sizes and column widths count bytes: a kanji
// takes two, a half-width katakana one.
QByteArray sj(const char* utf8) { return cp932::fromUnicode(QString::fromUtf8(utf8)); }

QList<QByteArray> sjList(std::initializer_list<const char*> words)
{
    QList<QByteArray> out;
    for (const char* w : words)
        out.append(sj(w));
    return out;
}

// Words and phrases the names, titles and texts are made of. The double-byte ones include
// characters whose second byte is 0x5C (ソ, 表, 能, 十, 予, 構, 申), the half-width ones are
// single-byte katakana, and a few NEC and IBM extension characters appear.
struct Vocabulary {
    // rng_.pick chooses by index, so adding, removing or reordering words in these lists gives a
    // different archive for the same seed.
    QList<QByteArray> wide =
        sjList({"ソフト", "ソース",   "表計算", "表示",   "機能",     "予定表",       "十字",
                "構造",   "申請書",   "ツール", "ゲーム", "データ",   "フォント",     "ユーティリティ",
                "漢字",   "変換",     "辞書",   "画像",   "音楽",     "通信",         "日本語",
                "集",     "サンプル", "説明書", "拡張",   "ドライバ", "シェアウェア", "フリーソフト",
                "パズル", "将棋",     "囲碁",   "能率",   "ソート",   "暦",           "家計簿",
                "住所録", "①",        "Ⅱ",      "髙橋式", "〒検索"});
    QList<QByteArray> half = sjList(
        {"ﾂｰﾙ", "ｹﾞｰﾑ", "ﾃﾞｰﾀ", "ﾕｰﾃｨﾘﾃｨ", "ﾏｸﾛ", "ｿﾌﾄ", "ﾌｫﾝﾄ", "ｸｲﾙﾏｯﾌﾟ", "ﾊﾟｽﾞﾙ", "ｻﾝﾌﾟﾙ", "ｱｰｶｲﾊﾞ", "ｴﾃﾞｨﾀ"});
    QList<QByteArray> ascii = {"Ver1.0", "Ver2.55",  "v2.10", "for",   "PC-98", "DOS/V", "Win3.1",
                               "X68k",   "FM-TOWNS", "MSX",   "rev.3", "beta",  "fix"};
    QList<QByteArray> bases = {"LHA",  "QMAP",  "TOOL", "GAME", "FONT",  "EDIT",  "CALC",  "MAKE", "GRAPH",
                               "MIDI", "TERM",  "DISK", "PAD",  "CHESS", "SHOGI", "KANJI", "ISH",  "FD",
                               "VZ",   "MIFES", "TDW",  "NIF",  "LOG",   "CAL",   "ADR"};
    // The repeated LZH is a weight: 4 of the 14 entries, so about 29 names in 100 that take an
    // extension get this one.
    QList<QByteArray> exts = {"LZH", "LZH", "LZH", "LZH", "ZIP", "EXE", "TXT",
                              "DOC", "GIF", "MAG", "PIC", "MID", "ISH", "ARC"};
    QList<QByteArray> libraryTitles =
        sjList({"ソフトウェア登録", "ドキュメント・資料", "表計算マクロ集", "ｸﾞﾗﾌｨｯｸ作品", "通信ソフト", "ゲーム",
                "フォント・辞書", "ソース公開", "十字ﾊﾟｽﾞﾙ", "予定表ツール", "ユーティリティ", "初心者向け",
                "音楽データ", "画像ビューア", "能率向上ツール", "テキスト作品"});
    QList<QByteArray> sentences =
        sjList({"このソフトは表計算の集計を自動で行うツールです。", "動作環境：PC-9801 シリーズ、DOS/V 機",
                "解凍には LHA が必要です。", "転載は自由です。改変したものの配布はご遠慮ください。",
                "ご意見・ご感想をお待ちしております。", "前の版からの変更点：表示の不具合を直しました。",
                "ﾒﾓﾘは 400KB 以上必要です。", "十字キーで操作します。", "予定表の印刷機能を追加しました。",
                "ソースも同梱しています。", "漢字コードはシフトJISです。", "①ドキュメントをよく読んでください。",
                "シェアウェアです。送金先はドキュメントをご覧ください。", "ﾌﾘｰｿﾌﾄｳｪｱです。",
                "構造体の定義を見直し、能率が上がりました。"});
    // Besides random picks, appendBlock uses entry 1 by its index as the line that closes a
    // transfer, so that entry must keep its place.
    QList<QByteArray> noise = sjList(
        {"ダウンロードを開始します", "転送を終了しました", "次のデータを表示します", "ライブラリを選んでください"});
    QByteArray header = sj("データ名：");
    QByteArray forumLine = sj("  フォーラム名：");
    QByteArray libraryLine = sj("ライブラリ番号：");
    QByteArray numberLine = sj("    データ番号：");
    QByteArray noteLine = sj("補足説明：");
    QByteArray answerMark = sj("：");
    QByteArray promptOkNg = sj("項目 (1:OK  2:NG  E:終了)");
    QByteArray promptDown = sj("処理 (1:ダウンロード  E:終了)");
    QByteArray promptNext = sj("処理 (1:ダウンロード  S:次データ  E:終了)");
    QByteArray commandPrompt = sj("番号/コマンド (E:終了)：");
    QByteArray hostEcho = sj("＞");
    // In one explanation line of a few items of the huge archive, and nowhere else: a line
    // count of it over the explanation files is the number of items whose explanation holds it.
    QByteArray explanationMarker = "EXPLMARK";
    QByteArray fullSlash = sj("／");
};

// One data item of a library. writeFileFind also makes changed copies of items, in which slot,
// forum and library take the values of the search result.
struct Item {
    int number = 0;
    QByteArray id, date;
    int size = 0, ref = 0;
    char kind = 'B';
    QByteArray name;
    bool starred = false;
    // Equal to number in a library's own log. In the file-find log it is the position in the
    // result list, so only the explanation's data number line tells the item's real number there.
    int slot = 0;     // the number at the start of its listing line
    QByteArray forum; // GO word and library, for the file-find listing
    int library = 0;
};

// Present has a path and a log file. None has an empty path, which gives an empty value in the
// manifest. Missing has a path in the manifest, but writeLibrary creates no file for it.
enum class LogState { Present, None, Missing };

struct Library {
    int no = 0;
    QByteArray title;
    QByteArray date;
    bool listStar = false;
    LogState state = LogState::Present;
    QString logPath;
    bool hasExplanations = false;
    QList<Item> items;
};

struct Forum {
    QByteArray go;
    QByteArray title;
    // Index into groups_. The manifest uses it as it is (group3), the registry tree adds 1 because
    // the root comes first there.
    int group = 0;
    QList<Library> libraries;
};

struct Group {
    QByteArray name;
    int kind = 11;
    int parent = -1; // index into the groups, -1: under the root
};

// Holds the plan and the counters for one run. The write methods depend on what earlier ones leave
// in the members, so run() fixes their order.
class Generator final {
public:
    // The folder must end with "/", since paths are made by plain concatenation; generateArchive
    // sees to that. The odd multiplier keeps different seeds at different starting states modulo
    // 2^64, and seed 0 starts at 7.
    Generator(const QString& out, ArchiveSize size, quint64 seed)
        : out_(out),
          size_(size),
          seed_(seed),
          rng_(seed * 0x2545F4914F6CDD1DULL + 7)
    {}
    ArchiveStats run();

private:
    // Huge is made like Large, only with more forums and lines.
    bool large() const { return size_ != ArchiveSize::Small; }
    bool huge() const { return size_ == ArchiveSize::Huge; }
    QString sizeName() const
    {
        // huge() has to be asked first, because large() is true for the huge size too. The other
        // conditionals that tell all three sizes apart follow the same order.
        return huge() ? QStringLiteral("huge") : large() ? QStringLiteral("large") : QStringLiteral("small");
    }
    QString logFolder() const { return out_ + QStringLiteral("log/"); }
    QString uploadFolder() const { return out_ + QStringLiteral("upload/"); }
    QString downloadFolder() const { return out_ + QStringLiteral("download/"); }

    void prepareFolder();
    void planForums();
    void planItems(Library& lib, int count);
    QByteArray makeName();
    QByteArray description(int words);
    QByteArray uploader(const QList<QByteArray>& pool);
    void writeLibrary(const Forum& f, Library& lib, bool upperLfd);
    QByteArray listingText(const Library& lib);
    QByteArray explanationText(const QList<const Item*>& captured, const QByteArray& go, int libNo, bool fileFind,
                               QList<const Item*>* downloaded);
    void appendBlock(QByteArray& out, const Item& it, const QByteArray& go, int libNo, bool fileFind, bool withPrompt,
                     bool withAnswer, QByteArray* answer, bool mayMark);
    void writeLibraryList(const Forum& f);
    void writeFileFind();
    void writeDownloads(const QList<const Item*>& items);
    void writeUploads();
    void writeManifest();
    void writeRegistryExports();
    void writeFile(const QString& path, const QByteArray& bytes);
    void makeDir(const QString& path);

    QString out_;
    ArchiveSize size_;
    quint64 seed_;
    Rng rng_;
    Vocabulary v_;
    QList<Group> groups_;
    QList<Forum> forums_;
    QString fileFindLog_;
    QByteArray fileFindTitle_;
    // Points into the item lists inside forums_. Filled by writeLibrary and read by
    // writeDownloads; resizing or copying over those lists in between would leave dangling
    // pointers.
    QList<const Item*> downloaded_;
    ArchiveStats stats_;
};

// Strips only the byte 0x20, not tabs or the full-width space. This works on CP932 bytes because
// 0x20 is never the second byte of a character. A text of blanks alone gives an empty result.
QByteArray trimBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.mid(b, e - b);
}

void addLine(QByteArray& out, const QByteArray& line)
{
    out += line;
    out += "\r\n";
}

QByteArray format(const char* fmt, auto... args)
{
    char buf[128];
    // snprintf returns the length the whole text would have had, so the result is capped at 127
    // bytes to stay inside buf. Item names are appended by the callers instead of being passed in,
    // which keeps them out of this limit.
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return QByteArray(buf, qMin(n, int(sizeof buf) - 1));
}

QByteArray dateText(int yy, int mm, int dd) { return format("%02d/%02d/%02d", yy, mm, dd); }

QString manifestValue(const QString& v)
{
    // Quotes go only around a value whose outer blanks would otherwise be open to trimming, or one
    // that already begins with a quote: "x becomes ""x". Quotes inside are not escaped, and an
    // empty value stays bare.
    if (v != v.trimmed() || v.startsWith(u'"'))
        return u'"' + v + u'"';
    return v;
}

void Generator::writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create folders, so makeDir must have run for the parent. An existing file is
    // replaced, and the byte total grows only after the full length was accepted.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    stats_.bytes += bytes.size();
}

void Generator::makeDir(const QString& path)
{
    // mkpath creates missing parents as well and succeeds when the folder already exists, so
    // repeated calls do no harm.
    if (!QDir().mkpath(path))
        throw FileError(QStringLiteral("cannot create the folder %1").arg(path));
}

// Decides whether the target may be reused. A missing or empty folder is taken as it is; one with
// content must have a manifest.ini whose first line starts with ManifestMarker, otherwise nothing
// is touched and FileError is thrown.
void Generator::prepareFolder()
{
    QDir dir(out_);
    if (dir.exists() && !dir.isEmpty()) {
        QFile m(out_ + QStringLiteral("manifest.ini"));
        if (!m.open(QIODevice::ReadOnly) || !m.readLine().startsWith(ManifestMarker))
            throw FileError(QStringLiteral("%1 holds files that are not a sample archive; choose an empty folder")
                                .arg(QDir::toNativeSeparators(out_)));
        // Closed before the removal below, because Windows does not delete a file that is still
        // open.
        m.close();
        // Only these three folders and the manifest are deleted, and anything else in the folder
        // stays. The registry exports need no removal, as writeFile truncates them.
        for (const QString& sub : {QStringLiteral("log"), QStringLiteral("upload"), QStringLiteral("download")})
            QDir(out_ + sub).removeRecursively();
        // Removed after the folders, so a run that stops during the deletion leaves a folder that
        // still passes the check above.
        QFile::remove(out_ + QStringLiteral("manifest.ini"));
    }
    makeDir(logFolder());
    makeDir(uploadFolder());
    makeDir(downloadFolder());
}

void Generator::planForums()
{
    // Forums and child groups refer to these entries by position: forums use 0, 1 and 3, and entry
    // 3 has entry 2 as its parent. A new entry belongs at the end, or those indexes must change
    // with it.
    groups_ = {{sj("パソコン・ソフトウェア"), 11, -1},
               {sj("趣味・娯楽"), 11, -1},
               {sj("パティオ"), 2, -1}, // not shown; its grouping child shows at the top level
               {sj("研究会"), 11, 2},
               {sj("電子メール"), 5, -1}}; // not shown, no children
    if (!large()) {
        forums_ = {{"FSAMPLE", sj("サンプルフォーラム"), 0, {}},
                   {"FTOOLS", sj("ソフトウェア工房フォーラム"), 0, {}},
                   {"FGAMES", sj("ゲーム＆パズルフォーラム"), 1, {}},
                   {"FKANJI", sj("漢字と表示の研究フォーラム"), 3, {}}};
    } else {
        const QList<QByteArray> syllables = {"PC",  "GAL", "MUS", "TOOL", "CAD", "SHO", "BOOK",
                                             "TRA", "SPO", "MAC", "FM",   "X68", "NET", "ART"};
        for (int i = 0, n = huge() ? 150 : 30; i < n; ++i) {
            Forum f;
            // The running number keeps the GO words distinct although syllables repeat. They have
            // to be, since the GO word names the forum's log folder and is the key of its manifest
            // sections.
            f.go = "F" + rng_.pick(syllables) + QByteArray::number(i + 1);
            f.title = rng_.pick(v_.wide) + rng_.pick(v_.wide) + sj("フォーラム");
            // Goes round the groups 0, 1 and 3: forum 4 (i = 4) has 4 % 3 = 1 and lands in group
            // 1. Group 2 is left out because it is not shown.
            f.group = QList<int>{0, 1, 3}[i % 3];
            forums_.append(f);
        }
    }

    for (qsizetype fi = 0; fi < forums_.size(); ++fi) {
        Forum& f = forums_[fi];
        // The first forum of the small archive needs at least five libraries, as the None and
        // Missing cases below sit at its indexes 3 and 4.
        const int count = large() ? 10 : (fi == 0 ? 6 : rng_.range(3, 4));
        int no = 0;
        for (int i = 0; i < count; ++i) {
            Library lib;
            // Numbers rise with occasional gaps, so position and number differ. Ten libraries
            // reach at most 10 * 6 = 60, which fits the two digits of the log name.
            no += rng_.chance(80) ? 1 : rng_.range(2, 6);
            lib.no = no;
            // Each forum starts three titles after the previous one: forum 2, library 5 takes
            // title 2 * 3 + 5 = 11. A forum has at most ten libraries and there are 16 titles, so
            // none repeats within a forum.
            lib.title = v_.libraryTitles[(fi * 3 + i) % v_.libraryTitles.size()];
            // Days stop at 28, so every drawn date exists in any month.
            lib.date = dateText(rng_.range(93, 97), rng_.range(1, 12), rng_.range(1, 28));
            lib.listStar = rng_.chance(30);
            // The sample forum shows the cases Quillmap skips: a library Tidewire has no
            // log for, and one whose log path names no file.
            if (!large() && fi == 0 && i == 3)
                lib.state = LogState::None;
            else if (!large() && fi == 0 && i == 4)
                lib.state = LogState::Missing;
            else if (large() && rng_.chance(3))
                lib.state = rng_.chance(50) ? LogState::None : LogState::Missing;
            // A Missing library gets its path like a Present one. Library 3 of FSAMPLE has
            // log/FSAMPLE/LIB03.LOG; the four characters of the ending matter, as writeLibrary
            // chops them off.
            if (lib.state != LogState::None)
                lib.logPath = logFolder() + QString::fromLatin1(f.go) + QStringLiteral("/LIB")
                    + QStringLiteral("%1").arg(lib.no, 2, 10, QLatin1Char('0')) + QStringLiteral(".LOG");
            // In the small archive exactly one Present library goes without explanations, the
            // second of the third forum. In the larger ones about three in ten do.
            lib.hasExplanations = lib.state == LogState::Present && (large() ? rng_.chance(70) : !(fi == 2 && i == 1));
            f.libraries.append(lib);
        }
    }

    // Item counts: a few tens per library in the small archive; in the large one enough for
    // over a million listing lines (the huge one over five million), no library above the
    // table's 9,999 slots.
    QList<Library*> present;
    // The pointers stay valid because neither forums_ nor its library lists grow after this point;
    // planItems fills only the item lists inside.
    for (Forum& f : forums_)
        for (Library& lib : f.libraries)
            if (lib.state == LogState::Present)
                present.append(&lib);
    QList<int> counts;
    qint64 total = 0;
    for (qsizetype i = 0; i < present.size(); ++i) {
        const int n = large() ? rng_.range(1000, 6000) : rng_.range(12, 40);
        counts.append(n);
        total += n;
    }
    const qint64 wanted = huge() ? 5'700'000 : large() ? 1'050'000 : 0;
    // Tops up the random counts in rounds of at most 500 per library, never past 8,000: a library
    // at 7,800 gets 200. The loop can end only if 8,000 times the number of Present libraries
    // reaches the wanted total, so 5,700,000 needs at least 713 of them. Keep that in mind when
    // changing the forum count or the target.
    for (qsizetype i = 0; total < wanted && !present.isEmpty(); i = (i + 1) % present.size()) {
        const int add = int(qMin<qint64>(wanted - total, qMin(500, 8000 - counts[i])));
        counts[i] += add;
        total += add;
    }
    for (qsizetype i = 0; i < present.size(); ++i)
        planItems(*present[i], counts[i]);
}

// Joins random words, about half of them double-byte, a fifth half-width and three tenths ASCII.
// An ASCII word always has a blank between it and its neighbours, while Japanese words run
// together in about four cases of ten.
QByteArray Generator::description(int words)
{
    QByteArray d;
    bool lastAscii = false;
    for (int i = 0; i < words; ++i) {
        const int k = rng_.range(1, 10);
        const bool ascii = k > 7;
        if (!d.isEmpty() && (ascii || lastAscii || rng_.chance(60)))
            d += ' ';
        d += k <= 5 ? rng_.pick(v_.wide) : !ascii ? rng_.pick(v_.half) : rng_.pick(v_.ascii);
        lastAscii = ascii;
    }
    return d;
}

// Draws one of eleven name shapes, weighted by the thresholds on k. Together they reach the
// different branches of downloadFileName: an extension, a slash of either width, a blank, a colon,
// or nothing to cut at.
QByteArray Generator::makeName()
{
    QByteArray base = rng_.pick(v_.bases);
    if (rng_.chance(70))
        base += QByteArray::number(rng_.range(1, 300));
    // Eight characters is the DOS limit. The longest base has five letters and the number at most
    // three digits, so nothing is cut with the present list; a longer base would be.
    base = base.left(8);
    const QByteArray file = base + '.' + rng_.pick(v_.exts);
    const int k = rng_.range(1, 100);
    if (k <= 40)
        return file + ' ' + description(rng_.range(1, 3));
    if (k <= 52) { // longer than the 40 bytes a record keeps
        QByteArray n = file + ' ' + description(4);
        // Ends at 45 bytes or more, so at least five bytes lie beyond the 40 that writeDownloads
        // works with.
        while (n.size() <= 44)
            n += ' ' + rng_.pick(v_.wide);
        return n;
    }
    if (k <= 60)
        return file;
    if (k <= 67)
        return base + '/' + description(1);
    if (k <= 72)
        return rng_.pick(v_.wide) + v_.fullSlash + description(1);
    if (k <= 82)
        return rng_.pick(v_.wide) + rng_.pick(v_.wide) + rng_.pick(v_.wide);
    if (k <= 88)
        return rng_.pick(v_.half) + rng_.pick(v_.half) + ' ' + description(1);
    if (k <= 92) // the dot past byte 12
        return "ABCDEFGHIJKLM." + rng_.pick(v_.exts) + ' ' + description(1);
    // Blanks before the name and before the dot. With an eight-character base the dot is at index
    // 2 + 8 + 1 = 11, the last position downloadFileName still takes for an extension.
    if (k <= 95)
        return "  " + base + " ." + rng_.pick(v_.exts) + "  " + description(1);
    if (k <= 97)
        return "C:" + file;
    return file + "XXX " + description(1); // more than five bytes after the dot
}

QByteArray Generator::uploader(const QList<QByteArray>& pool) { return rng_.pick(pool); }

void Generator::planItems(Library& lib, int count)
{
    QList<QByteArray> pool;
    // The count of uploaders is an eighth of the items within 6 to 60. At the present counts that
    // means 6 in every small library (40 / 8 = 5) and 60 in every large one (1,000 / 8 = 125).
    const int ids = qBound(6, count / 8, 60);
    for (int i = 0; i < ids; ++i) {
        if (rng_.chance(10)) {
            // These fixed ids can turn up in many libraries, while the random ones, three letters
            // and five digits, fill the eight-byte column exactly.
            pool.append(QList<QByteArray>{"SYSOP", "GCB0123", "HAM001", "SUB1"}[rng_.range(0, 3)]);
            continue;
        }
        QByteArray id;
        for (int c = 0; c < 3; ++c)
            id += char('A' + rng_.range(0, 25));
        id += format("%05d", rng_.range(0, 99999));
        pool.append(id);
    }
    const int firstYear = rng_.range(87, 94);
    int number = 0;
    for (int i = 0; i < count; ++i) {
        // Gaps stand for deleted items and raise the numbers by about 15 percent: 7,999 items end
        // near 9,200. A library filled to 8,000 gets none. The break below keeps numbers at four
        // digits, at the price of fewer items than asked for.
        number += (count < 8000 && rng_.chance(10)) ? rng_.range(2, 3) : 1;
        if (number > 9999)
            break;
        Item it;
        it.number = number;
        it.slot = number;
        it.id = uploader(pool);
        // Spreads the items evenly and in order over years of 12 * 28 = 336 days. With first year
        // 90 and 100 items, item 50 has day 50 * 3024 / 100 = 1512, which is 4 years and 168 days,
        // so 94/07/01. As i stays below count, the year never passes 98.
        const int day = i * ((99 - firstYear) * 336) / qMax(1, count);
        it.date = dateText(firstYear + day / 336, day % 336 / 28 + 1, day % 28 + 1);
        const int s = rng_.range(1, 100);
        // Two in a hundred take an edge value: just below and exactly 1,024, or the largest number
        // that fits the seven-digit column.
        it.size = s <= 2 ? QList<int>{1023, 1024, 9999999}[rng_.range(0, 2)]
            : s <= 30    ? rng_.range(1000, 20000)
            : s <= 75    ? rng_.range(20000, 300000)
                         : rng_.range(300000, 2000000);
        // Older items have had more time to be fetched. With 1,000 items the first gets up to 40 *
        // 1000 / 20 + 30 = 2,030 and the last up to 32. The divisor is at least 1 for libraries
        // under 50 items, and the cap protects the four-digit column.
        it.ref = qMin(9999, rng_.range(0, 40) * (count - i) / qMax(1, count / 50) + rng_.range(0, 30));
        it.kind = rng_.chance(80) ? 'B' : 'T';
        it.name = makeName();
        lib.items.append(it);
    }
    // Newer items carry the host's "*" more often.
    for (qsizetype i = 0; i < lib.items.size(); ++i)
        lib.items[i].starred = rng_.chance(i >= lib.items.size() * 9 / 10 ? 40 : 2);
}

QByteArray Generator::listingText(const Library& lib)
{
    // Every field has a fixed width, with ids and dates both padded and cut to eight bytes, so the
    // name always starts at byte offset 39 of the line.
    const auto line = [](const Item& it) {
        return format("%4d%s%8.8s %8.8s %7d %4d %c ", it.number, it.starred ? "* " : "  ", it.id.constData(),
                      it.date.constData(), it.size, it.ref, it.kind)
            + it.name;
    };
    // Listed newest first. Some logs hold an older capture followed by a newer one, so the
    // numbers rise once part of the way down.
    const qsizetype n = lib.items.size();
    // Cuts the newest items off as a later capture. With 40 items and a draw of 10, split is 30:
    // the log runs from item 30 down to 1, then from 40 down to 31. Without a split the second
    // loop below adds nothing.
    const qsizetype split = (n > 6 && rng_.chance(25)) ? n - rng_.range(2, int(qMax<qsizetype>(2, n / 4))) : n;
    QList<const Item*> order;
    for (qsizetype i = split - 1; i >= 0; --i)
        order.append(&lib.items[i]);
    for (qsizetype i = n - 1; i >= split; --i)
        order.append(&lib.items[i]);

    QByteArray out;
    out.reserve(n * 72);
    for (qsizetype i = 0; i < order.size(); ++i) {
        QByteArray l = line(*order[i]);
        if (i == 0 && rng_.chance(30))
            l = v_.hostEcho + l; // the prompt echoed in front of the first line
        else if (rng_.chance(1))
            l = "   " + l;
        addLine(out, l);
        // Larger archives get no blank lines, yet the chance call still takes a number from the
        // generator. Blank lines are not counted in listingLines.
        if (rng_.chance(large() ? 0 : 3))
            addLine(out, rng_.chance(50) ? QByteArray() : QByteArray("   "));
        ++stats_.listingLines;
    }
    return out;
}

// Writes one captured explanation: name, data line, origin, text and, if asked for, the prompt and
// the user's answer. answer must not be null; it is cleared when no answer is written, which
// explanationText reads as not downloaded.
void Generator::appendBlock(QByteArray& out, const Item& it, const QByteArray& go, int libNo, bool fileFind,
                            bool withPrompt, bool withAnswer, QByteArray* answer, bool mayMark)
{
    ++stats_.explanationBlocks;
    addLine(out, v_.header + it.name + (rng_.chance(10) ? "  " : ""));
    // About four blocks in a hundred have dashes in place of the data line, so they carry no
    // listing number and, in the huge archive, no marker.
    const bool numbered = !rng_.chance(4);
    if (!numbered)
        addLine(out, "-----");
    else
        addLine(out,
                format("%5d %8.8s %8.8s %7d %4d %c", it.slot, it.id.constData(), it.date.constData(), it.size, it.ref,
                       it.kind));
    // File-find blocks always name their origin, because the slot in their data line is a position
    // in the result list and does not identify the item.
    if (fileFind || rng_.chance(80)) {
        addLine(out, v_.forumLine + go);
        addLine(out, v_.libraryLine + QByteArray::number(libNo));
        addLine(out, v_.numberLine + QByteArray::number(it.number));
        if (rng_.chance(50))
            addLine(out, v_.noteLine);
    } else {
        addLine(out, v_.noteLine);
    }
    const int lines = rng_.range(2, large() ? 4 : 7);
    for (int i = 0; i < lines; ++i)
        addLine(out, ' ' + rng_.pick(v_.sentences));
    if (huge()) {
        // Text enough for timing the explanation search: over a gigabyte in all. The marker
        // goes only where it links to its own item alone: a numbered block of a listed item,
        // its first capture.
        const bool mark = mayMark && numbered && rng_.range(0, 999) < 2;
        // At least six lines are written, so the one with index 2 always exists and a marked block
        // holds the marker exactly once.
        for (int i = 0, n = rng_.range(6, 10); i < n; ++i)
            addLine(out, ' ' + rng_.pick(v_.sentences) + (mark && i == 2 ? ' ' + v_.explanationMarker : QByteArray()));
    }
    if (!withPrompt) {
        answer->clear();
        return;
    }
    // File-find blocks always offer the next item. For the others the later chances apply to what
    // is left: 25 percent OK/NG and about 37.5 percent for each of the two remaining prompts.
    const QByteArray prompt = fileFind ? v_.promptNext
        : rng_.chance(25)              ? v_.promptOkNg
        : rng_.chance(50)              ? v_.promptNext
                                       : v_.promptDown;
    addLine(out, prompt);
    if (!withAnswer) {
        answer->clear();
        return;
    }
    const int a = rng_.range(1, 100);
    *answer = a <= 45 ? "1" : a <= 80 ? "2" : a <= 90 ? "E" : a <= 95 ? "1  " : "S";
    addLine(out, v_.answerMark + *answer);
    // The comparison is exact, so an answer with trailing blanks gets no transfer lines here,
    // although explanationText trims it and counts it as "1".
    if (*answer == "1" && prompt != v_.promptOkNg) {
        addLine(out, rng_.pick(v_.noise));
        addLine(out, v_.noise[1]);
    }
}

// Turns the captured items into one explanation log in random order, with some repeats and one
// orphan block. If downloaded is given, it receives part of the items whose last answer was "1".
// With nothing captured the result is empty, without even the orphan.
QByteArray Generator::explanationText(const QList<const Item*>& captured, const QByteArray& go, int libNo,
                                      bool fileFind, QList<const Item*>* downloaded)
{
    struct Capture {
        const Item* item;
        bool prompt;
    };
    QList<Capture> order;
    for (const Item* it : captured) {
        // About one block in twenty has no prompt, so the next block follows it directly. A
        // repeated capture always has one.
        order.append({it, !rng_.chance(5)});
        if (rng_.chance(10))
            order.append({it, true}); // captured again later
    }
    rng_.shuffle(order);
    // Lives only in this function. It is compared by address to keep the marker off it, and it
    // cannot reach downloaded, since that is filled from captured alone.
    Item orphan; // an item gone from the listing since its capture
    orphan.number = orphan.slot = 9990 + rng_.range(0, 9);
    orphan.id = "SYSOP";
    orphan.date = "90/01/01";
    orphan.size = 1234;
    orphan.name = sj("OLDDATA.LZH 削除済みデータ");
    if (!order.isEmpty())
        order.insert(rng_.range(0, int(order.size())), Capture{&orphan, true});

    const bool endsWithPrompt = rng_.chance(15);
    QByteArray out;
    QHash<const Item*, QByteArray> lastAnswer;
    QSet<const Item*> seen;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const Capture& c = order[i];
        // A command prompt can appear only where the preceding block returned to the host, that is
        // at the start or after a block with a prompt.
        if (i == 0 || order[i - 1].prompt) {
            if (rng_.chance(60))
                addLine(out, v_.commandPrompt + QByteArray::number(c.item->number));
            if (rng_.chance(20))
                addLine(out, QByteArray());
        }
        const bool last = i + 1 == order.size();
        QByteArray answer;
        // The last block always gets a prompt, and in about 15 logs of 100 that prompt stays
        // unanswered, as if the log ended there. The marker is allowed only on an item's first
        // block in the shuffled order.
        appendBlock(out, *c.item, fileFind ? c.item->forum : go, fileFind ? c.item->library : libNo, fileFind,
                    c.prompt || last, !(last && endsWithPrompt), &answer,
                    !fileFind && c.item != &orphan && !seen.contains(c.item));
        seen.insert(c.item);
        // insert replaces the earlier value, so the block furthest down decides: an item answered
        // "1" and later "2" is not downloaded, nor is one whose last block has no answer.
        lastAnswer.insert(c.item, answer);
    }
    if (downloaded) {
        for (const Item* it : captured)
            if (trimBlanks(lastAnswer.value(it)) == "1" && rng_.chance(60))
                downloaded->append(it);
    }
    return out;
}

void Generator::writeLibrary(const Forum& f, Library& lib, bool upperLfd)
{
    // None and Missing libraries end here; for Missing this is what leaves its path without a
    // file.
    if (lib.state != LogState::Present)
        return;
    writeFile(lib.logPath, listingText(lib));
    ++stats_.listingLogs;
    if (!lib.hasExplanations)
        return;
    QList<const Item*> captured;
    // The share of items with an explanation in percent. Asking huge() first matters, as large()
    // holds for it too.
    const int percent = huge() ? 40 : large() ? 2 : 45;
    for (const Item& it : lib.items)
        if (rng_.chance(percent))
            captured.append(&it);
    // Small archives take their downloads from the answers in the log. The larger ones pass null
    // and pick a few items below instead.
    const QByteArray text = explanationText(captured, f.go, lib.no, false, large() ? nullptr : &downloaded_);
    QString path = lib.logPath;
    // Drops ".LOG", so LIB03.LOG and LIB03.lfd lie side by side. The ending is in capitals for a
    // single library of the small archive, which makes a different file name on a case-sensitive
    // file system.
    path.chop(4);
    writeFile(path + (upperLfd ? QStringLiteral(".LFD") : QStringLiteral(".lfd")), text);
    stats_.explanationBytes += text.size();
    if (large()) { // a few downloads per library, so the folder stays small
        // The same item may be drawn twice; writeDownloads skips a name it has already written.
        for (int i = 0; i < 2 && !captured.isEmpty(); ++i)
            downloaded_.append(captured[rng_.range(0, int(captured.size()) - 1)]);
    }
}

// Writes the forum's library overview, named after the GO word with "#" added. It lists None and
// Missing libraries too, and needs a forum with at least one library because of last() below.
void Generator::writeLibraryList(const Forum& f)
{
    QByteArray out;
    addLine(out, sj("ライブラリ一覧  ") + f.title);
    addLine(out, sj("番号 更新日   ライブラリ名"));
    addLine(out, QByteArray());
    for (const Library& lib : f.libraries) {
        addLine(out, (lib.listStar ? "*" : " ") + format("%3d ", lib.no) + lib.date + ' ' + lib.title);
        ++stats_.libraries;
    }
    // Lines Quillmap must pass over: no number, no "/".
    addLine(out, format("%3d ", f.libraries.last().no + 1) + sj("準備中"));
    addLine(out, QByteArray());
    addLine(out, sj("番号/コマンド (E:終了)："));
    const QString dir = logFolder() + QString::fromLatin1(f.go);
    writeFile(dir + u'/' + QString::fromLatin1(f.go) + u'#', out);
}

void Generator::writeFileFind()
{
    // The result list of the host's file-find service: items of many forums, numbered 1… in
    // ascending order, each explanation naming its forum, library and data number.
    QList<Item> hits;
    // Two parallel lists: gos[k] is the GO word of the forum that libs[k] belongs to.
    QList<const Library*> libs;
    QList<QByteArray> gos;
    for (const Forum& f : forums_)
        for (const Library& lib : f.libraries)
            if (lib.state == LogState::Present && !lib.items.isEmpty()) {
                libs.append(&lib);
                gos.append(f.go);
            }
    const int count = large() ? 400 : 25;
    for (int i = 0; i < count && !libs.isEmpty(); ++i) {
        const int k = rng_.range(0, int(libs.size()) - 1);
        // A copy, so that setting the slot, origin and star leaves the library's own item alone.
        // The same item may be drawn more than once and then has several slots.
        Item it = rng_.pick(libs[k]->items);
        it.forum = gos[k];
        it.library = libs[k]->no;
        it.slot = i + 1;
        it.starred = false;
        hits.append(it);
    }
    QByteArray out;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const Item& it = hits[i];
        addLine(out,
                format("%5d %8.8s %8.8s %7d %4d %c ", int(i + 1), it.id.constData(), it.date.constData(), it.size,
                       it.ref, it.kind)
                    + it.name);
        ++stats_.listingLines;
    }
    const QString dir = logFolder() + QStringLiteral("FILEFIND/");
    makeDir(dir);
    fileFindLog_ = dir + QStringLiteral("FIND0001.LOG");
    fileFindTitle_ = sj("ファイル検索：LZH ツール");
    writeFile(fileFindLog_, out);
    ++stats_.listingLogs;
    QList<const Item*> captured;
    // Pointers into hits are taken only now that the list is complete, since appending could move
    // its elements.
    for (const Item& it : hits)
        if (rng_.chance(60))
            captured.append(&it);
    // Null for the downloads, because these items belong to the local list and die with this
    // function, while downloaded_ is read later.
    writeFile(dir + QStringLiteral("FIND0001.lfd"), explanationText(captured, {}, 0, true, nullptr));
}

// Creates one small file for each distinct usable name, up to the limit. Items whose names come
// out the same share the file of the first.
void Generator::writeDownloads(const QList<const Item*>& items)
{
    const int limit = large() ? 400 : 1000;
    QSet<QString> written;
    for (const Item* it : items) {
        if (written.size() >= limit)
            break;
        // Quillmap derives the name from the record, which keeps 40 bytes of it.
        const QString name = cp932::toUnicode(downloadFileName(it->name.left(40)));
        // Only names Quillmap may use as a file name in that folder.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\')
            || name.contains(QChar::ReplacementCharacter) || written.contains(name))
            continue;
        written.insert(name);
        QByteArray body = "LH5 sample archive member: " + it->name + "\r\n";
        // The bound is drawn again on each pass, so there is at least one group of eight hex
        // digits and at most 20, with short bodies more common.
        for (int i = 0; i < rng_.range(1, 20); ++i)
            body += format("%08x", unsigned(rng_.next()));
        writeFile(downloadFolder() + name, body);
        ++stats_.downloadFiles;
    }
}

// Always the same files, taking nothing from the generator. One name has katakana and kanji, for a
// non-ASCII name in this folder.
void Generator::writeUploads()
{
    writeFile(uploadFolder() + QStringLiteral("MYTOOL10.LZH"), "LH5 my own tool, uploaded\r\n");
    writeFile(uploadFolder() + QStringLiteral("MYTOOL10.TXT"), sj("自作ツールの説明です。\r\n"));
    writeFile(uploadFolder() + cp932::toUnicode(sj("ｸｲﾙﾏｯﾌﾟ紹介.TXT")), sj("クイルマップの紹介文\r\n"));
}

void Generator::writeManifest()
{
    const auto u = [](const QByteArray& b) { return cp932::toUnicode(b); };
    QStringList m;
    // Must stay the first line, since prepareFolder reads only that one to recognise the archive.
    m << QString::fromLatin1(ManifestMarker) + QStringLiteral(" (size %1, seed %2)").arg(sizeName()).arg(seed_);
    m << QStringLiteral("# Serve it with: tidewire-standin --manifest ") + out_ + QStringLiteral("manifest.ini");
    m << QString() << QStringLiteral("[folders]");
    m << QStringLiteral("LogFolder=") + manifestValue(logFolder());
    m << QStringLiteral("UploadFolder=") + manifestValue(uploadFolder());
    m << QStringLiteral("DownloadFolder=") + manifestValue(downloadFolder());
    m << QStringLiteral("PAD=PAD") << QStringLiteral("Editor=xdg-open") << QStringLiteral("EditorOpt=");
    m << QString() << QStringLiteral("[tidewire]") << QStringLiteral("treeKey=Tree") << QStringLiteral("scriptName=")
      << QStringLiteral("processCheck=requester");

    // Appends one context section to m. A null f selects the file-find form, which uses the values
    // writeFileFind stored; with f given, lib must not be null.
    const auto contextLines = [&](const QString& head, const Forum* f, const Library* lib) {
        m << QString() << head;
        if (f) {
            m << QStringLiteral("kind=4") << QStringLiteral("forumTitle=") + manifestValue(u(f->title))
              << QStringLiteral("forum=") + manifestValue(u(f->go))
              << QStringLiteral("log=") + manifestValue(lib->logPath)
              << QStringLiteral("libraryTitle=") + manifestValue(u(lib->title))
              << QStringLiteral("library=%1").arg(lib->no);
        } else {
            m << QStringLiteral("kind=19") << QStringLiteral("forumTitle=") + manifestValue(u(fileFindTitle_))
              << QStringLiteral("forum=") << QStringLiteral("log=") + manifestValue(fileFindLog_)
              << QStringLiteral("libraryTitle=") << QStringLiteral("library=0");
        }
        m << QStringLiteral("closeNotice=0");
    };
    const Forum& first = forums_.first();
    const Library* current = &first.libraries.first();
    contextLines(QStringLiteral("[context]"), &first, current);
    contextLines(QStringLiteral("[context filefind]"), nullptr, nullptr);
    for (const Forum& f : forums_)
        for (const Library& lib : f.libraries)
            if (lib.state == LogState::Present)
                contextLines(QStringLiteral("[context %1,%2]").arg(u(f.go)).arg(lib.no), &f, &lib);

    // The object tree: the root, grouping entries (one of them under an entry that is not
    // shown), forums, and registry children of a forum that Quillmap never shows.
    m << QString() << QStringLiteral("[entry root]") << QStringLiteral("kind=11") << QStringLiteral("name=NIFTY-Serve");
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        // Sections are named by index, and that name is what parent refers to: the group with
        // parent 2 gets parent=group2. A negative parent means the root.
        m << QString() << QStringLiteral("[entry group%1]").arg(g) << QStringLiteral("kind=%1").arg(groups_[g].kind)
          << QStringLiteral("name=") + manifestValue(u(groups_[g].name))
          << (groups_[g].parent < 0 ? QStringLiteral("parent=root")
                                    : QStringLiteral("parent=group%1").arg(groups_[g].parent));
    }
    for (qsizetype fi = 0; fi < forums_.size(); ++fi) {
        const Forum& f = forums_[fi];
        m << QString() << QStringLiteral("[entry %1]").arg(u(f.go)) << QStringLiteral("kind=0")
          << QStringLiteral("name=") + manifestValue(u(f.title)) << QStringLiteral("go=") + u(f.go)
          << QStringLiteral("logfile=") + u(f.go) << QStringLiteral("parent=group%1").arg(f.group);
        if (fi == 0) {
            m << QString() << QStringLiteral("[entry %1-mes]").arg(u(f.go)) << QStringLiteral("kind=1")
              << QStringLiteral("name=") + u(sj("会議室")) << QStringLiteral("go=") + u(f.go)
              << QStringLiteral("parent=") + u(f.go);
            m << QString() << QStringLiteral("[entry %1-lib]").arg(u(f.go)) << QStringLiteral("kind=4")
              << QStringLiteral("name=") + u(sj("データライブラリ")) << QStringLiteral("go=") + u(f.go)
              << QStringLiteral("parent=") + u(f.go);
        }
    }

    m << QString() << QStringLiteral("# 1045: \"GO,number\" -> listing log; empty: Tidewire has none")
      << QStringLiteral("[libraries]");
    // All libraries are listed, in whatever state: None gives an empty value and Missing a path
    // with no file behind it.
    for (const Forum& f : forums_)
        for (const Library& lib : f.libraries)
            m << QStringLiteral("%1,%2=").arg(u(f.go)).arg(lib.no) + manifestValue(lib.logPath);
    // UTF-8 with plain line feeds, unlike the logs, which are CP932 with CR LF.
    writeFile(out_ + QStringLiteral("manifest.ini"), (m.join(u'\n') + u'\n').toUtf8());
}

// Tidewire's settings as a user moving from Windows exports them, in both of the registry
// editor's forms: the manifest's tree, and folders on a drive of that machine.
void Generator::writeRegistryExports()
{
    const auto u = [](const QByteArray& b) { return cp932::toUnicode(b); };
    TidewireSettings settings;
    // The ソ in this path has 0x5C, the backslash byte, as its second byte in CP932, so the
    // REGEDIT4 export has one that is not a separator.
    const QString base = QStringLiteral("C:\\TIDEWIRE\\ソフト\\");
    settings.env = {{QStringLiteral("LogFolder"), base + QStringLiteral("LOG\\")},
                    {QStringLiteral("UploadFolder"), base + QStringLiteral("UPLOAD\\")},
                    {QStringLiteral("DownloadFolder"), base + QStringLiteral("DOWNLOAD\\")},
                    {QStringLiteral("PAD"), QStringLiteral("PAD")},
                    {QStringLiteral("Editor"), QStringLiteral("C:\\WINDOWS\\NOTEPAD.EXE")},
                    {QStringLiteral("EditorOpt"), QString()},
                    {QStringLiteral("Qmap"), QStringLiteral("C:\\QUILLMAP\\QMAP.EXE")},
                    {QStringLiteral("QmapUse"), QStringLiteral("1")}};
    settings.treeKey = QStringLiteral("Tree");
    // The same entries in the same order as the manifest's [entry] sections.
    settings.tree.append({QStringLiteral("NIFTY-Serve"), {}, {}, 11, -1});
    for (const Group& g : groups_)
        settings.tree.append({u(g.name), {}, {}, g.kind, g.parent < 0 ? 0 : g.parent + 1});
    for (qsizetype fi = 0; fi < forums_.size(); ++fi) {
        const Forum& f = forums_[fi];
        // Read before the append, so it is the index the forum is about to take; its two children
        // below refer to it.
        const qint32 forum = qint32(settings.tree.size());
        settings.tree.append({u(f.title), u(f.go), u(f.go), 0, f.group + 1});
        if (fi == 0) {
            settings.tree.append({u(sj("会議室")), u(f.go), {}, 1, forum});
            settings.tree.append({u(sj("データライブラリ")), u(f.go), {}, 4, forum});
        }
    }
    for (const bool unicode : {true, false})
        writeFile(out_ + (unicode ? QStringLiteral("Tidewire.reg") : QStringLiteral("Tidewire-REGEDIT4.reg")),
                  tidewireRegExport(settings, unicode));
}

// The order carries data: planForums fills the plan, writeLibrary collects downloaded_ for
// writeDownloads, and writeFileFind sets the path and title that writeManifest prints. The
// counters are returned last, so they include the bytes of every file.
ArchiveStats Generator::run()
{
    prepareFolder();
    planForums();
    for (qsizetype fi = 0; fi < forums_.size(); ++fi) {
        Forum& f = forums_[fi];
        // Made for each forum even if none of its libraries has a log, because the library list is
        // written there too.
        makeDir(logFolder() + QString::fromLatin1(f.go));
        for (qsizetype li = 0; li < f.libraries.size(); ++li)
            writeLibrary(f, f.libraries[li], !large() && fi == 1 && li == 1);
        writeLibraryList(f);
    }
    stats_.forums = int(forums_.size());
    writeFileFind();
    writeDownloads(downloaded_);
    writeUploads();
    writeManifest();
    writeRegistryExports();
    return stats_;
}

} // namespace

// Derives a file name from a data name: "  LHA .LZH  text" becomes "LHA.LZH " with one blank left
// at the end. The byte searches suit CP932, where '.', '/', ':' and the blank never occur as a
// second byte. The result can be empty, for instance when the name starts with a slash.
QByteArray downloadFileName(const QByteArray& dataName)
{
    QByteArray s = dataName;
    const qsizetype p = s.indexOf('.');
    if (p >= 0 && p < 12) {
        QByteArray e = s.mid(p);
        const qsizetype q = e.indexOf(' ');
        // Accepts at most five bytes between dot and blank. ".LZH " has its blank at 4 and passes;
        // ".LZHXXX " has it at 7, so the name goes on unchanged to the cuts below.
        if (q >= 0 && q < 7) {
            e = e.left(q + 1);
            // e begins with the first dot of s, so the search finds that dot's position, and what
            // stands before it is trimmed.
            const QByteArray b = trimBlanks(s.left(s.indexOf(e)));
            s = b + e;
        }
    }
    const QByteArray fullSlash("\x81\x5E");
    // A slash ends the name and takes precedence over a blank, and with both widths present the
    // earlier one wins. An extension found above has already dropped the description, so a slash
    // in that no longer counts.
    if (const qsizetype slash = s.indexOf('/'); slash >= 0) {
        s.truncate(slash);
        if (const qsizetype fs = s.indexOf(fullSlash); fs >= 0)
            s.truncate(fs);
    } else if (const qsizetype fs = s.indexOf(fullSlash); fs >= 0) {
        s.truncate(fs);
    } else if (const qsizetype blank = s.indexOf(' '); blank >= 0) {
        // Keeps the blank itself, so the result ends with it. A name without slash or blank is
        // kept whole.
        s.truncate(blank + 1);
    }
    // Done last, so the colon still counted for the dot's position: "C:LHA.LZH" becomes
    // "CLHA.LZH".
    s.replace(":", "");
    return s;
}

ArchiveStats generateArchive(const QString& outDir, ArchiveSize size, quint64 seed)
{
    // Made absolute because the folder is written into the manifest's paths. absolutePath leaves
    // no trailing slash except for a root folder, hence the check before adding one.
    QString out = QDir(outDir).absolutePath();
    if (!out.endsWith(u'/'))
        out += u'/';
    return Generator(out, size, seed).run();
}

} // namespace qm::sample
