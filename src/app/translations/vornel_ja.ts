<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>BatchCommands</name>
    <message>
        <source>%1: %2 entries, %3 s</source>
        <translation>「%1」: %2 件、%3 秒</translation>
    </message>
    <message>
        <source>Could not make the album in the folder &quot;%1&quot;.</source>
        <translation>フォルダー「%1」にアルバムを作成できませんでした。</translation>
    </message>
    <message>
        <source>%1: %2 entries written, %3 s</source>
        <translation>「%1」: %2 件を書き出しました。%3 秒</translation>
    </message>
    <message>
        <source>%1: no JPEG file, nothing written, %2 s</source>
        <translation>「%1」: JPEG ファイルがないため、何も書き出しませんでした。%2 秒</translation>
    </message>
    <message>
        <source>Give the web space quota as a number.</source>
        <translation>ホームページの容量は数値で入力してください。</translation>
    </message>
    <message>
        <source>Could not total the file sizes.</source>
        <translation>ファイルサイズを集計できませんでした。</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Previews JPEG photos and writes an HTML photo album page (Album.html) for a folder.</source>
        <translation>フォルダーの JPEG 写真をプレビューし、HTML の写真アルバムのページ (Album.html) を書き出します。</translation>
    </message>
    <message>
        <source>Print this help and exit.</source>
        <translation>このヘルプを表示して終了します。</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>バージョンを表示して終了します。</translation>
    </message>
    <message>
        <source>path</source>
        <translation>パス</translation>
    </message>
    <message>
        <source>A folder to start in, or a file: its folder is shown with the file selected and, for a photo, previewed. Without it the current folder.</source>
        <translation>開始するフォルダー、またはファイル。ファイルならそのフォルダーを表示してファイルを選択し、写真ならプレビューします。省略すると現在のフォルダーで開始します。</translation>
    </message>
    <message>
        <source>[path]</source>
        <translation>[パス]</translation>
    </message>
    <message>
        <source>Only one path can be given.</source>
        <translation>パスは一つしか指定できません。</translation>
    </message>
    <message>
        <source>The path is empty.</source>
        <translation>パスが空です。</translation>
    </message>
    <message>
        <source>Usage: vornel [options] [path]</source>
        <translation>使い方: vornel [オプション] [パス]</translation>
    </message>
    <message>
        <source>vornel %1.%2</source>
        <translation>vornel バージョン %1.%2</translation>
    </message>
    <message>
        <source>Write Album.html into each folder given, as the Album button does, and exit. No display is needed.</source>
        <translation>指定した各フォルダーに「Album」ボタンと同じ Album.html を書き出して終了します。ディスプレイは要りません。</translation>
    </message>
    <message>
        <source>Print the folder&apos;s capacity check, as the Options window&apos;s Check shows it, and exit. No display is needed.</source>
        <translation>フォルダーの容量チェックを、Options 画面の「Check」と同じく表示して終了します。ディスプレイは要りません。</translation>
    </message>
    <message>
        <source>With --check: the web space quota, read as the Options window reads it (%1 when not given).</source>
        <translation>--check で使うホームページの容量。Options 画面と同じく読み取ります (省略すると %1)。</translation>
    </message>
    <message>
        <source>BYTES</source>
        <translation>バイト数</translation>
    </message>
    <message>
        <source>With --check: text prints the window&apos;s six texts a line each, tsv each kind and its bytes with a tab between.</source>
        <translation>--check の出力形式。text は画面の六つの表示を1行ずつ、tsv は種類とバイト数をタブで区切って1行ずつ出力します。</translation>
    </message>
    <message>
        <source>FORMAT</source>
        <translation>形式</translation>
    </message>
    <message>
        <source>With --album: print a line for each folder with the entries written and the time taken.</source>
        <translation>--album で、フォルダーごとに書き出した件数とかかった時間を1行ずつ表示します。</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>With --album, the folders to write the album into; with --check, the folder to total. Without it the current folder.</source>
        <translation>--album ではアルバムを書き出すフォルダー、--check では集計するフォルダー。省略すると現在のフォルダー。</translation>
    </message>
    <message>
        <source>--album and --check cannot be given together.</source>
        <translation>--album と --check は一緒に指定できません。</translation>
    </message>
    <message>
        <source>--%1 can be given only with --%2.</source>
        <translation>--%1 は --%2 と一緒にしか指定できません。</translation>
    </message>
    <message>
        <source>Unknown format &apos;%1&apos;: give text or tsv.</source>
        <translation>「%1」は不明な形式です。text か tsv を指定してください。</translation>
    </message>
    <message>
        <source>       vornel --album [--verbose] [folder...]</source>
        <translation>        vornel --album [--verbose] [フォルダー...]</translation>
    </message>
    <message>
        <source>       vornel --check [--quota BYTES] [--format=tsv] [folder]</source>
        <translation>        vornel --check [--quota バイト数] [--format=tsv] [フォルダー]</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Options:</source>
        <translation>オプション:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>引数:</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>「%1」は不明なオプションです。</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>不明なオプションです: %1。</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>「%1」の後に値がありません。</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>「%1」には値を指定できません。</translation>
    </message>
</context>
</TS>
