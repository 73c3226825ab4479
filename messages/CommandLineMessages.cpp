/*
 * Builds the program's command-line and start-up messages in Japanese or English. The help is
 * chosen as one whole text, while the error messages are put together from phrases picked by
 * ByLanguage, Japanese first and English second, with the caller's details added. Nothing is
 * printed here and no exit status is set; each function just returns a string. The help ends with
 * a line break, the other messages do not, so the caller has to end their line.
 */
#include "messages/CommandLineMessages.h"

#include "messages/MessageLanguage.h"
#include "messages/ShownText.h"

// The two texts are separate literals, so a change to an option, a default or an exit status has
// to be made in both.
std::string HelpText()
{
    if (MessagesInJapanese())
        return "使い方: pemvik [オプション]\n"
               "Pemvik テレビ番組表の受信設定: 地域を選び、受信できる放送局にチェックを付けます。\n"
               "\n"
               "オプション:\n"
               "  -h, --help                   この説明を表示して終了します\n"
               "  -v, --version                版を表示して終了します\n"
               "      --listing-host HOST[:PORT]\n"
               "                               放送局の一覧を HOST から取得します (PORT を省くと 80)。\n"
               "                               環境変数 PEMVIK_LISTING_HOST より優先します\n"
               "      --data-dir DIR           データベース Pemvik.mdb を XDG のデータフォルダではなく\n"
               "                               DIR の直下に置きます (なければ作ります)\n"
               "      --export FORMAT [FILE]   登録済みの放送局を json, tsv, xmltv のどれかの形式で FILE\n"
               "                               (省くと標準出力) に UTF-8 で書き出して終了します\n"
               "      --import FILE            JSON で書き出したファイルから、未登録の放送局を\n"
               "                               まとめて登録して終了します\n"
               "\n"
               "終了ステータス: 0 成功, 1 失敗, 2 コマンドラインの誤り\n";
    // Reached for any language setting that does not count as Japanese, which makes English the
    // fallback.
    return "Usage: pemvik [OPTION]...\n"
           "Reception set-up of the Pemvik TV programme guide: pick your region and tick\n"
           "the stations you receive.\n"
           "\n"
           "Options:\n"
           "  -h, --help                   show this help and exit\n"
           "  -v, --version                show the version and exit\n"
           "      --listing-host HOST[:PORT]\n"
           "                               take the station lists from HOST (port 80 unless\n"
           "                               given); stronger than PEMVIK_LISTING_HOST\n"
           "      --data-dir DIR           keep the database Pemvik.mdb directly in DIR instead\n"
           "                               of the XDG data folder (made when missing)\n"
           "      --export FORMAT [FILE]   write the stored stations as json, tsv or xmltv in\n"
           "                               UTF-8 to FILE (standard output without FILE) and exit\n"
           "      --import FILE            store the stations of a JSON export that are not\n"
           "                               stored yet, in one go, and exit\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad command line.\n";
}

// Fact is the offending piece of the command line. The empty-folder, empty-file and
// export-with-import faults ignore it. UnknownOption with --foo gives "unknown option: --foo
// (pemvik --help shows the usage)".
std::string UsageErrorText(TUsageFault Fault, std::string_view Fact)
{
    // Converted once, ahead of the switch, so that every case inserts the converted text and not
    // the raw argument.
    const std::string fact = ShownControlBytes(Fact);
    std::string text;
    // There is no default, so compilers can warn when a new fault has no case. A value without a
    // case would leave the text empty and return the usage hint alone.
    switch (Fault) {
    case TUsageFault::UnknownOption:
        // The explicit std::string gives the + an owning string to append to; cases without a fact
        // can assign the phrase directly.
        text = std::string(ByLanguage("不明なオプションです: ", "unknown option: ")) + fact;
        break;
    case TUsageFault::BadCommandLine:
        text = std::string(ByLanguage("コマンドラインが正しくありません: ", "bad command line: ")) + fact;
        break;
    case TUsageFault::BadListingHost:
        // The refusal itself is Japanese in either language; English only says where.
        text = std::string(ByLanguage("", "bad value for --listing-host: ")) + fact;
        break;
    case TUsageFault::EmptyDataDir:
        text = ByLanguage("--data-dir のフォルダが空です", "--data-dir needs a folder");
        break;
    case TUsageFault::ExportWithImport:
        text = ByLanguage("--export と --import は一緒に使えません", "--export and --import cannot be used together");
        break;
    case TUsageFault::ExtraArgument:
        text = std::string(ByLanguage("余分な引数です: ", "unexpected argument: ")) + fact;
        break;
    case TUsageFault::UnknownFormat:
        // The quotes keep even an empty format visible: csv reads as "csv" and nothing as "". The
        // formats named here must match those in HelpText.
        text = std::string(ByLanguage("--export の形式が不明です: ", "unknown format for --export: ")) + "\"" + fact +
               "\"" + std::string(ByLanguage(" (json, tsv, xmltv のどれか)", " (expected json, tsv or xmltv)"));
        break;
    case TUsageFault::EmptyExportFile:
        text = ByLanguage("書き出し先のファイル名が空です", "the export file name is empty");
        break;
    case TUsageFault::EmptyImportFile:
        text = ByLanguage("--import のファイル名が空です", "--import needs a file");
        break;
    }
    return text + std::string(ByLanguage(" (pemvik --help で使い方を表示します)", " (pemvik --help shows the usage)"));
}

// Folder /x with reason denied reads "cannot use the --data-dir folder /x (denied)". Unlike the
// usage errors, this carries no pointer to --help.
std::string DataFolderErrorText(std::string_view Folder, std::string_view Why)
{
    return std::string(ByLanguage("--data-dir のフォルダを使えません: ", "cannot use the --data-dir folder ")) +
           std::string(Folder) + " (" + std::string(Why) + ")";
}

// Same shape as the data folder message: the path first, then the reason in brackets, both
// inserted unchanged.
std::string WindowLibraryErrorText(std::string_view Path, std::string_view Why)
{
    return std::string(ByLanguage("ウィンドウのライブラリを読み込めません: ", "cannot load the window library ")) +
           std::string(Path) + " (" + std::string(Why) + ")";
}

// Raised must be true only if the existing window really was brought to the front, because the
// message then tells the user so.
std::string AlreadyOpenText(bool Raised, std::string_view Folder)
{
    // This view owns nothing. It relies on ByLanguage handing back one of the literals, which live
    // as long as the program; a temporary string would be gone before the return below.
    const std::string_view text =
        Raised ? ByLanguage("このデータフォルダのウィンドウはもう開いています。前面に出しました: ",
                            "a window is already open on this data folder; it was brought to the front: ")
               : ByLanguage("このデータフォルダのウィンドウはもう開いています: ",
                            "a window is already open on this data folder: ");
    return std::string(text) + std::string(Folder);
}
