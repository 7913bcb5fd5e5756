<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>FindText</name>
    <message>
        <source>%1 holds characters that CP932 cannot hold: %2</source>
        <translation>%1にCP932で表せない文字があります: %2</translation>
    </message>
    <message>
        <source>%1 wants a whole number from 1 to %2, not &apos;%3&apos;</source>
        <translation>%1には1から%2までの整数を指定してください（&apos;%3&apos;ではなく）</translation>
    </message>
    <message>
        <source>bad range entry %1 (want PATH, GO word and library number)</source>
        <translation>検索範囲の指定 %1 が正しくありません（パス、GOワード、ライブラリ番号が必要です）</translation>
    </message>
    <message>
        <source>bad range entry %1: the library number must be from 0 to %2, not %3</source>
        <translation>検索範囲の指定 %1 が正しくありません: ライブラリ番号は0から%2までです（%3ではなく）</translation>
    </message>
    <message>
        <source>the GO word of %1</source>
        <translation>%1のGOワード</translation>
    </message>
    <message>
        <source>bad range entry %1: a GO word has at most %2 bytes, &apos;%3&apos; has %4</source>
        <translation>検索範囲の指定 %1 が正しくありません: GOワードは%2バイトまでですが、&apos;%3&apos;は%4バイトです</translation>
    </message>
    <message>
        <source>bad --log &apos;%1&apos; (want PATH:GO:NUMBER)</source>
        <translation>--log &apos;%1&apos; が正しくありません（PATH:GO:NUMBER の形で指定してください）</translation>
    </message>
    <message>
        <source>--forum wants a GO word</source>
        <translation>--forum にはGOワードを指定してください</translation>
    </message>
    <message>
        <source>bad --library &apos;%1&apos; (want GO:NUMBER)</source>
        <translation>--library &apos;%1&apos; が正しくありません（GO:NUMBER の形で指定してください）</translation>
    </message>
    <message>
        <source>cannot read range file %1: %2</source>
        <translation>検索範囲ファイル %1 を読めません: %2</translation>
    </message>
    <message>
        <source>bad range entry %1 (want GO&lt;TAB&gt;NUMBER&lt;TAB&gt;PATH)</source>
        <translation>検索範囲の指定 %1 が正しくありません（GO&lt;TAB&gt;NUMBER&lt;TAB&gt;PATH の形で書いてください）</translation>
    </message>
    <message>
        <source>--date wants a day of the calendar as YYYY/MM/DD, not &apos;%1&apos;</source>
        <translation>--date には暦にある日を YYYY/MM/DD の形で指定してください（&apos;%1&apos;ではなく）</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>余分な引数 &apos;%1&apos; があります</translation>
    </message>
    <message>
        <source>--%1 is given more than once</source>
        <translation>--%1 が2回以上指定されています</translation>
    </message>
    <message>
        <source>--%1 needs %2</source>
        <translation>--%1 には %2 が必要です</translation>
    </message>
    <message>
        <source>--%1 cannot be used with --%2</source>
        <translation>--%1 と --%2 は同時に指定できません</translation>
    </message>
    <message>
        <source>--within wants a file, or - for standard input</source>
        <translation>--within にはファイル名か、標準入力を表す - を指定してください</translation>
    </message>
    <message>
        <source>the name</source>
        <translation>データ名</translation>
    </message>
    <message>
        <source>the name is longer than %1 bytes</source>
        <translation>データ名が%1バイトを超えています</translation>
    </message>
    <message>
        <source>--case-sensitive cannot be used with --fuzzy, which ignores letter case</source>
        <translation>--case-sensitive は --fuzzy と同時に指定できません（--fuzzy は大文字と小文字を区別しません）</translation>
    </message>
    <message>
        <source>the uploader ID</source>
        <translation>掲載者ID</translation>
    </message>
    <message>
        <source>an uploader ID has at most %1 bytes</source>
        <translation>掲載者IDは%1バイトまでです</translation>
    </message>
    <message>
        <source>--%1 cannot be used with --count, which prints no hits</source>
        <translation>--%1 は --count と同時に指定できません（--count はヒットを出力しません）</translation>
    </message>
    <message>
        <source>library %1:%2 is given two different logs, %3 and %4</source>
        <translation>ライブラリ %1:%2 に2つの異なるログ %3 と %4 が指定されています</translation>
    </message>
    <message>
        <source>--completion knows bash, zsh and fish, not &apos;%1&apos;</source>
        <translation>--completion に指定できるのは bash、zsh、fish です（&apos;%1&apos;ではなく）</translation>
    </message>
    <message>
        <source>Usage: quillmap-find [OPTION]...</source>
        <translation>使い方: quillmap-find [オプション]...</translation>
    </message>
    <message>
        <source>Searches the library listing logs that Tidewire captured for data items and prints the
hits.</source>
        <translation>Tidewireが記録したライブラリ一覧のログからデータを検索し、ヒットを出力します。</translation>
    </message>
    <message>
        <source>0  the search ran over every log of the range (with or without hits)
1  some logs of the range could not be read (named on standard error); the hits of the
   others are printed
2  bad options, a range file that cannot be read, a --within line that is no hit, a
   pattern that cannot be used (--regex and --fuzzy also need the library
   libonig.so.5), or Tidewire not running when the range is asked from it; nothing is
   searched
3  the hits could not be written to standard output</source>
        <translation>0  検索範囲のすべてのログを検索した（ヒットの有無によらない）
1  検索範囲のログの一部を読めなかった（標準エラー出力に表示）。残りのログの
   ヒットは出力される
2  オプションの誤り、検索範囲ファイルを読めない、--within の行がヒットでない、
   使えないパターン（--regex と --fuzzy にはライブラリ libonig.so.5 も必要）、
   または検索範囲をTidewireに問い合わせるときTidewireが起動していない。何も検索
   しない
3  ヒットを標準出力に書き込めなかった</translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation>終了ステータス:</translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation>例:</translation>
    </message>
    <message>
        <source>User Commands</source>
        <translation>ユーザーコマンド</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>search library listing logs captured by Tidewire</source>
        <translation>Tidewireが記録したライブラリ一覧のログを検索する</translation>
    </message>
    <message>
        <source>SYNOPSIS</source>
        <translation>書式</translation>
    </message>
    <message>
        <source>OPTION</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>DESCRIPTION</source>
        <translation>説明</translation>
    </message>
    <message>
        <source>EXIT STATUS</source>
        <translation>終了ステータス</translation>
    </message>
    <message>
        <source>EXAMPLES</source>
        <translation>例</translation>
    </message>
    <message>
        <source>SEE ALSO</source>
        <translation>関連項目</translation>
    </message>
    <message>
        <source>The window program quillmap has its help in its Help menu.</source>
        <translation>ウィンドウのプログラム quillmap のヘルプは、そのヘルプメニューにあります。</translation>
    </message>
    <message>
        <source>The range (where to look), in order; the first occurrence of an item wins:</source>
        <translation>検索範囲（検索する場所）。指定した順に検索し、同じデータは最初に見つかったものを採ります:</translation>
    </message>
    <message>
        <source>What to look for (all given tests must pass; none given: every distinct item):</source>
        <translation>検索条件（指定した条件をすべて満たすもの。指定がなければ重複しないすべてのデータ）:</translation>
    </message>
    <message>
        <source>Output (one hit per line, lines end with LF). By default: the listing line as
Quillmap writes it (number, uploader ID, date, size, reference count, kind, name),
a TAB, the GO word, a TAB, the library number, in the locale&apos;s character encoding
(LC_ALL, LC_CTYPE, LANG), so that a name reads as it is shown: a backslash (CP932
0x5C, often shown as ¥) is one backslash; control bytes and bytes that do not
convert are written as \xNN (two hex digits). --raw and --json are the exact forms:</source>
        <translation>出力（1行に1件、行末はLF）。既定では、Quillmapが書くとおりの一覧の行（番号、
掲載者ID、日付、サイズ、参照数、種別、データ名）、TAB、GOワード、TAB、ライブラリ
番号を、ロケールの文字コード（LC_ALL、LC_CTYPE、LANG）で出力します。データ名は
表示されるとおりに読めるよう、バックスラッシュ（CP932の0x5C、¥と表示されることも
多い）は1文字のバックスラッシュのままです。制御文字と変換できないバイトは \xNN
（16進2桁）と書きます。--raw と --json は正確な形です:</translation>
    </message>
    <message>
        <source>Other:</source>
        <translation>その他:</translation>
    </message>
    <message>
        <source>Without --log, --range-file and --within the range is the running Tidewire&apos;s whole
tree, as the search dialog&apos;s whole-tree range (全範囲検索) builds it: every library
with a listing log, in tree order, each once; --forum and --library narrow it as
adding entries to the search range does.</source>
        <translation>--log、--range-file、--within のどれも指定しなければ、検索範囲は起動中のTidewireの
ツリー全体で、検索ダイアログの全範囲検索と同じように作られます。ログのあるすべての
ライブラリを、ツリーの順に1回ずつ検索します。--forum と --library は、検索範囲に
項目を追加するときと同じように範囲を絞ります。</translation>
    </message>
    <message>
        <source>TEXT, ID and GO are read as UTF-8 and must be text that CP932 can hold; TEXT has at most
255 bytes in CP932. An option that takes a value may be given once, unless it is
repeatable.</source>
        <translation>TEXT、ID、GO はUTF-8として読み、CP932で表せる文字でなければなりません。TEXT は
CP932で255バイトまでです。値をとるオプションは、繰り返し指定できるものを除き1回
だけ指定できます。</translation>
    </message>
    <message>
        <source>RANGE</source>
        <translation>検索範囲</translation>
    </message>
    <message>
        <source>TESTS</source>
        <translation>検索条件</translation>
    </message>
    <message>
        <source>OUTPUT</source>
        <translation>出力</translation>
    </message>
    <message>
        <source>OTHER OPTIONS</source>
        <translation>その他のオプション</translation>
    </message>
    <message>
        <source>no &quot;%1&quot;</source>
        <translation>&quot;%1&quot;がありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number from %2 to %3</source>
        <translation>&quot;%1&quot;が%2から%3までの整数ではありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a text</source>
        <translation>&quot;%1&quot;が文字列ではありません</translation>
    </message>
    <message>
        <source>&quot;%1Bytes&quot; is not hexadecimal</source>
        <translation>&quot;%1Bytes&quot;が16進数ではありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds characters that CP932 cannot hold</source>
        <translation>&quot;%1&quot;にCP932で表せない文字があります</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is longer than %2 bytes</source>
        <translation>&quot;%1&quot;が%2バイトを超えています</translation>
    </message>
    <message>
        <source>not JSON (%1)</source>
        <translation>JSONではありません（%1）</translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation>JSONのオブジェクトではありません</translation>
    </message>
    <message>
        <source>&quot;log&quot; is not a text</source>
        <translation>&quot;log&quot;が文字列ではありません</translation>
    </message>
    <message>
        <source>--within %1:%2: more than %3 hits; a search finds at most %3</source>
        <translation>--within %1:%2: ヒットが%3件を超えています。1回の検索で見つかるのは%3件までです</translation>
    </message>
    <message>
        <source>--within %1:%2: not a hit printed by --json: %3</source>
        <translation>--within %1:%2: --json で出力したヒットではありません: %3</translation>
    </message>
    <message>
        <source>Try &apos;quillmap-find --help&apos;.</source>
        <translation>&apos;quillmap-find --help&apos; で使い方を表示します。</translation>
    </message>
    <message>
        <source>cannot write the hits: %1</source>
        <translation>ヒットを書き込めません: %1</translation>
    </message>
    <message>
        <source>--regex and --fuzzy need the regular-expression library (Oniguruma, libonig.so.5), which could not be loaded</source>
        <translation>--regex と --fuzzy には正規表現ライブラリ（Oniguruma、libonig.so.5）が必要ですが、読み込めませんでした</translation>
    </message>
    <message>
        <source>the regular expression cannot be used: %1</source>
        <translation>この正規表現は使えません: %1</translation>
    </message>
    <message>
        <source>Tidewire is not running</source>
        <translation>Tidewireが起動していません</translation>
    </message>
    <message>
        <source>Tidewire&apos;s tree has no forum with the GO word &apos;%1&apos;</source>
        <translation>TidewireのツリーにGOワード&apos;%1&apos;のフォーラムがありません</translation>
    </message>
    <message>
        <source>the forum &apos;%1&apos; has no library %2 with a listing log</source>
        <translation>フォーラム&apos;%1&apos;にはログのあるライブラリ%2がありません</translation>
    </message>
    <message>
        <source>cannot read --within %1: %2</source>
        <translation>--within %1 を読めません: %2</translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation>（標準入力）</translation>
    </message>
    <message>
        <source>skipped listing log %1: %2</source>
        <translation>ライブラリ一覧のログ %1 を飛ばしました: %2</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>stopped at %1 hits; more items may match</source>
        <translation>ヒットが%1件に達したので検索を止めました。ほかにも該当するデータがあるかもしれません</translation>
    </message>
    <message>
        <source>a listing log with its forum&apos;s GO word (at most 10 bytes) and
library number (0 to 65535); repeatable; PATH may itself contain
&apos;:&apos;; a library has one log (the same GO word and number with two
different logs is refused)</source>
        <translation>ライブラリ一覧のログと、そのフォーラムのGOワード（10バイトまで）
とライブラリ番号（0〜65535）。繰り返し指定できます。PATH に &apos;:&apos;
を含めてもかまいません。1つのライブラリのログは1つです（同じGO
ワードと番号に異なるログを指定するとエラー）</translation>
    </message>
    <message>
        <source>range entries, one per line: GO&lt;TAB&gt;NUMBER&lt;TAB&gt;PATH (UTF-8), the
form --list-range prints</source>
        <translation>検索範囲の項目を1行に1つ: GO&lt;TAB&gt;NUMBER&lt;TAB&gt;PATH（UTF-8）。
--list-range が出力する形です</translation>
    </message>
    <message>
        <source>the libraries of the running Tidewire&apos;s forum of this GO word;
repeatable</source>
        <translation>起動中のTidewireの、このGOワードのフォーラムのライブラリ。繰り
返し指定できます</translation>
    </message>
    <message>
        <source>the running Tidewire&apos;s library NUMBER of the forum GO; repeatable;
a forum or library given inside another one given is searched once,
with it</source>
        <translation>起動中のTidewireの、フォーラムGOのライブラリNUMBER。繰り返し指定
できます。指定したほかの項目の中にあるフォーラムやライブラリは、
その項目とともに1回だけ検索します</translation>
    </message>
    <message>
        <source>print the range instead of searching it: GO&lt;TAB&gt;NUMBER&lt;TAB&gt;PATH,
one library a line (the form of --range-file)</source>
        <translation>検索せずに検索範囲を出力します: GO&lt;TAB&gt;NUMBER&lt;TAB&gt;PATH を1行に
1ライブラリ（--range-file の形）</translation>
    </message>
    <message>
        <source>re-test the hits of an earlier run printed with --json (FILE, or -
for standard input) instead of reading listings, as the search
dialog&apos;s narrowing search does; the hits keep their order</source>
        <translation>以前に --json で出力したヒット（FILE、- なら標準入力）を、一覧を
読まずに新しい条件で調べ直します（検索ダイアログの絞り込み検索と
同じ）。ヒットの順は変わりません</translation>
    </message>
    <message>
        <source>text in the data name; ASCII letter case is ignored unless
--case-sensitive; found only where it starts a character</source>
        <translation>データ名に含まれる文字列。--case-sensitive がなければASCIIの大文字
と小文字を区別しません。文字の始まりの位置でだけ見つかります</translation>
    </message>
    <message>
        <source>uploader ID, exactly (at most 8 bytes)</source>
        <translation>掲載者ID、完全一致（8バイトまで）</translation>
    </message>
    <message>
        <source>items dated on or after this day; listed two-digit years 00-50
are 2000-2050, 51-99 are 1951-1999</source>
        <translation>この日以降の日付のデータ。一覧の2桁の年は00〜50が2000〜2050年、
51〜99が1951〜1999年です</translation>
    </message>
    <message>
        <source>... on or before the day instead (needs --date)</source>
        <translation>…代わりにこの日以前（--date が必要）</translation>
    </message>
    <message>
        <source>items referenced at least N times (N &gt;= 1)</source>
        <translation>参照数がN以上のデータ（N &gt;= 1）</translation>
    </message>
    <message>
        <source>... at most N times instead (needs --refs)</source>
        <translation>…代わりにN以下（--refs が必要）</translation>
    </message>
    <message>
        <source>items of at least N KB (N x 1024 bytes, N &gt;= 1)</source>
        <translation>N KB（N × 1024バイト、N &gt;= 1）以上のデータ</translation>
    </message>
    <message>
        <source>... of at most N KB instead (needs --size-kb)</source>
        <translation>…代わりにN KB以下（--size-kb が必要）</translation>
    </message>
    <message>
        <source>the same lines with the data bytes as stored (CP932)</source>
        <translation>同じ行を、データのバイトを記録どおり（CP932）にして出力します</translation>
    </message>
    <message>
        <source>print only the number of hits (not with --raw or --json)</source>
        <translation>ヒットの件数だけを出力します（--raw、--json とは同時に指定不可）</translation>
    </message>
    <message>
        <source>logs read at once (1 to 64; default: one per core, at most 16)</source>
        <translation>同時に読むログの数（1〜64。既定はコアごとに1つ、16まで）</translation>
    </message>
    <message>
        <source>read every line with the reference reader (slow; same results)</source>
        <translation>すべての行を基準の読み方で読みます（遅い。結果は同じ）</translation>
    </message>
    <message>
        <source>print the completion script for bash, zsh or fish (the installed
program has them in the shells&apos; folders already)</source>
        <translation>bash、zsh、fish の補完スクリプトを出力します（インストールした
プログラムでは、各シェルのフォルダーにすでにあります）</translation>
    </message>
    <message>
        <source>print this help and exit</source>
        <translation>この説明を表示して終了します</translation>
    </message>
    <message>
        <source>unknown option &apos;%1%2&apos;</source>
        <translation>不明なオプション &apos;%1%2&apos; です</translation>
    </message>
    <message>
        <source>the explanation text</source>
        <translation>説明文の文字列</translation>
    </message>
    <message>
        <source>the explanation text is longer than %1 bytes</source>
        <translation>説明文の文字列が%1バイトを超えています</translation>
    </message>
    <message>
        <source>text in an explanation the item&apos;s listing holds for it (the
listing&apos;s &quot;.lfd&quot; file, each capture of the item): in the lines
after the number line and before the prompt, one line at a
time; tested as --name is, with the same options below</source>
        <translation>データの一覧が持つ説明文に含まれる文字列（一覧の &quot;.lfd&quot; ファイルで、
そのデータの記録ごと）。番号の行の後、プロンプトの前の行を1行ずつ
調べます。--name と同じく、下のオプションとともに調べます</translation>
    </message>
    <message>
        <source>compare the bytes exactly (needs --name or --explanation)</source>
        <translation>バイトをそのまま比べます（--name か --explanation が必要）</translation>
    </message>
    <message>
        <source>TEXT is a regular expression (Oniguruma, Ruby syntax, CP932;
letter case counts; needs --name or --explanation)</source>
        <translation>TEXT は正規表現です（Oniguruma、Ruby構文、CP932。大文字と小文字
を区別します。--name か --explanation が必要）</translation>
    </message>
    <message>
        <source>fuzzy regular expression (&quot;あいまい検索&quot;): ignores letter case,
full-/half-width letters, digits and katakana, hiragana/katakana
(implies --regex; needs --name or --explanation; not with
--case-sensitive)</source>
        <translation>あいまい検索の正規表現: 大文字と小文字、文字・数字・カタカナの全角
と半角、ひらがなとカタカナを区別しません（--regex を含みます。
--name か --explanation が必要。--case-sensitive とは同時に指定
できません）</translation>
    </message>
    <message>
        <source>one JSON object (UTF-8) per hit: number, uploader, date (ISO
8601, the century as --date reads it; null when the listed date
is no day), dateListed (the date as listed), size (bytes),
references, kind, name, go (the GO word), library, log (the
listing log&apos;s path); a text whose bytes do not come back from its
characters (bytes that are not valid CP932 show U+FFFD) is followed
by the same key with &quot;Bytes&quot; appended (e.g. nameBytes): the stored
bytes in hexadecimal; with --explanation also explanationLine (the
first line that matched) and explanationOffset (its byte offset in
the file)</source>
        <translation>ヒット1件に1つのJSONオブジェクト（UTF-8）: number、uploader、
date（ISO 8601。世紀は --date と同じ読み方。一覧の日付が暦にない
日ならnull）、dateListed（一覧の日付のまま）、size（バイト）、
references、kind、name、go（GOワード）、library、log（一覧の
ログのパス）。文字から元のバイトに戻らない文字列（CP932として
正しくないバイトはU+FFFDになります）には、キーに &quot;Bytes&quot; を付けた
項目（例: nameBytes）が続き、記録されたバイトを16進で表します。
--explanation では explanationLine（最初に一致した行）と
explanationOffset（そのファイル内のバイト位置）も加わります</translation>
    </message>
    <message>
        <source>At most 10000 hits are found; when that limit stops the search, a note goes to standard
error. Each log that cannot be read is named there with the reason, and the search goes
on without it. With --explanation, the number of logs without an explanation file is
noted there once (their items fail that test; this is no error).</source>
        <translation>見つけるヒットは10000件までです。この上限で検索が止まったときは、標準エラー出力に
その旨を書きます。読めないログは理由とともにそこに表示し、そのログを除いて検索を
続けます。--explanation では、説明文ファイルのないログの数をそこに1回書きます
（そのデータはこの条件を満たしません。エラーではありません）。</translation>
    </message>
    <message>
        <source>note: %1 listing logs have no explanation file; their items have no explanation to match</source>
        <translation>注意: %1個のライブラリ一覧のログに説明文ファイルがありません。そのデータには一致する説明文がありません</translation>
    </message>
</context>
</TS>
