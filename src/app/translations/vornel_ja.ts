<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
