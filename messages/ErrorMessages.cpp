/*
 * Turns an error kind and its facts into the Japanese text the window shows, by joining fixed
 * sentences chosen by fault and task. A database exception is first reduced to plain facts, which
 * DatabaseErrorText then words; network faults arrive as facts already. Both paths end in a
 * TErrorText, whose Message adds the library's words last. The literals are UTF-8 and pass through
 * sjis, while paths and details are joined as they come, so these must already be in code page
 * 932. Nothing is kept between calls.
 */
#include "messages/ErrorMessages.h"

#include "messages/ShownText.h"
#include "platform/core/CodePage.h"

#include <string_view>

namespace {

// The texts are written here in UTF-8 and held in code page 932, like every
// other text of the window.
AnsiString sjis(std::string_view Utf8)
{
    return Utf8ToCp932Lossy(Utf8);
}

// "/home/u/a.mdb" gives "/home/u" and "/a.mdb" gives "/", since cutting at position 0 would lose
// the root. A bare "a.mdb" or an empty path gives an empty string, which whatToDo reads as no
// folder to name.
AnsiString folderOf(const AnsiString& Path)
{
    // The byte 0x2F is never the second half of a code page 932 character, so a search by bytes
    // cannot cut one in two.
    const auto slash = Path.find_last_of('/');
    if (slash == AnsiString::npos)
        return AnsiString();
    return slash == 0 ? AnsiString("/") : Path.substr(0, slash);
}

// ---- Database texts: what failed (by task), why and what to do (by fault).

const char* whatFailed(TDatabaseTask Task)
{
    switch (Task) {
    case TDatabaseTask::Create:
        return "データベースファイルを作成できませんでした。";
    case TDatabaseTask::Read:
        return "保存されている放送局と地域の一覧を読み込めませんでした。";
    case TDatabaseTask::Store:
        return "変更を保存できませんでした。";
    case TDatabaseTask::Refuse:
        return "保存されている一覧を読み込めなかったため、この変更は保存しません。";
    case TDatabaseTask::Unknown:
        break;
    }
    // Reached for Unknown and for a value outside the enum, so the caller gets a sentence and
    // never a null pointer.
    return "データベースの処理に失敗しました。";
}

const char* why(TDatabaseFault Fault)
{
    switch (Fault) {
    case TDatabaseFault::CannotOpen:
        return "ファイルを開けないか、フォルダーに書き込めません。";
    case TDatabaseFault::ReadOnly:
        return "ファイルが読み取り専用です。";
    case TDatabaseFault::NotADatabase:
        return "ファイルがデータベースではないか、壊れています。";
    case TDatabaseFault::Locked:
        return "ほかのプログラムがこのファイルを使用しています。";
    case TDatabaseFault::DiskFull:
        return "ディスクの空き容量が足りません。";
    case TDatabaseFault::SchemaMissing:
        return "ファイルに必要な表または列がありません。";
    case TDatabaseFault::IoError:
        return "ファイルの読み書きに失敗しました。";
    case TDatabaseFault::Other:
        break;
    }
    return "データベースが処理を受け付けませんでした。";
}

// Folder: the file's folder, named where the advice is about it.
AnsiString whatToDo(TDatabaseFault Fault, const AnsiString& Folder)
{
    switch (Fault) {
    case TDatabaseFault::CannotOpen:
        // With no folder known, the quoted form would show empty brackets, so the advice speaks of
        // the file's folder in general.
        if (!Folder.empty())
            return sjis("フォルダー「") + Folder +
                   sjis("」が存在し、書き込みが許可されているか、アクセス権を確かめてください。");
        return sjis("ファイルのあるフォルダーのアクセス権を確かめてください。");
    case TDatabaseFault::ReadOnly:
        return sjis("ファイルの読み取り専用の設定とアクセス権を確かめてください。");
    case TDatabaseFault::NotADatabase:
        return sjis("このファイルを別の場所へ移すと、次の起動で新しいデータベースが作られます。");
    case TDatabaseFault::Locked:
        return sjis("このファイルを使っているほかのプログラム（もう一つのPemvikなど）を閉じてから、"
                    "もう一度お試しください。");
    case TDatabaseFault::DiskFull:
        return sjis("ディスクの空き容量を増やしてから、もう一度お試しください。");
    case TDatabaseFault::SchemaMissing:
        return sjis("プログラムを起動し直すと、足りない表と列が作られます。");
    case TDatabaseFault::IoError:
        return sjis("ディスクの状態を確かめてから、もう一度お試しください。");
    case TDatabaseFault::Other:
        break;
    }
    // Empty means there is no advice for this fault; DatabaseErrorText then adds no line for it.
    return AnsiString();
}

// ---- Network texts

AnsiString place(const TNetworkErrorFacts& Facts)
{
    // Host "example.org" with port 8080 reads 「example.org:8080」, with port 0 just 「example.org」.
    // A line break in the host shows as \x0A, so it cannot start a new line in the message.
    AnsiString at = sjis("「") + ShownControlBytes(Facts.Host);
    if (Facts.Port > 0)
        at += ":" + IntToStr(Facts.Port);
    return at + sjis("」");
}

}  // namespace

AnsiString TErrorText::Message() const
{
    // Without this test a message with no detail would end in a bare label.
    if (Detail.empty())
        return Text;
    return Text + "\n" + sjis("詳細: ") + Detail;
}

// ---- Database

TDatabaseErrorFacts DatabaseErrorFacts(const EDatabaseError& Error, TDatabaseTask Task)
{
    TDatabaseErrorFacts facts;
    facts.Fault = Error.Fault();
    // An error that knows its task keeps it: one marked Refuse stays Refuse even when the caller
    // passes Store.
    facts.Task = Error.Task() != TDatabaseTask::Unknown ? Error.Task() : Task;
    facts.Path = Error.Path();
    facts.Detail = Error.Detail();
    return facts;
}

// The lines run: what failed, the file, why, the advice, the restart notice. Only the first and
// third are in every text, so Other with Unknown and no path gives two lines, while Locked with
// Read and a path gives five.
TErrorText DatabaseErrorText(const TDatabaseErrorFacts& Facts)
{
    AnsiString text = sjis(whatFailed(Facts.Task));
    if (!Facts.Path.empty())
        text += "\n" + sjis("ファイル: ") + Facts.Path;
    text += "\n" + sjis(why(Facts.Fault));
    const AnsiString todo = whatToDo(Facts.Fault, folderOf(Facts.Path));
    if (!todo.empty())
        text += "\n" + todo;
    // Only the start creates or reads; what it could not do holds until the next start.
    if (Facts.Task == TDatabaseTask::Create || Facts.Task == TDatabaseTask::Read ||
        Facts.Task == TDatabaseTask::Refuse)
        text += "\n" + sjis("原因を取り除いてからプログラムを起動し直してください。"
                            "それまでチェックの変更は保存されません。");
    return {text, Facts.Detail};
}

AnsiString StoringErrorMessage(const std::exception& Error)
{
    // The pointer form of the cast yields null for other exceptions instead of throwing, and it
    // also matches classes derived from EDatabaseError.
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&Error))
        return DatabaseErrorText(DatabaseErrorFacts(*database, TDatabaseTask::Store)).Message();
    return TErrorText{sjis(whatFailed(TDatabaseTask::Store)), Error.what()}.Message();
}

// ---- Network

TErrorText NetworkErrorText(const TNetworkErrorFacts& Facts)
{
    const AnsiString at = place(Facts);
    AnsiString text;
    // Each enumerator has its own case and there is no fallback after the switch, so a new fault
    // needs a case here or its text stays empty.
    switch (Facts.Fault) {
    case TNetworkFault::Refused:
        text = at + sjis("に接続できません。\nサーバーが動いているか、ホスト名とポート番号が正しいか確かめてください。");
        break;
    case TNetworkFault::NoAnswer:
        text = at + sjis("から応答がありません。\nしばらくしてから再試行してください。");
        break;
    case TNetworkFault::Cut:
        text = at + sjis("からの応答が途中で切れました。\n再試行してください。");
        break;
    case TNetworkFault::NotFound:
        text = sjis("ホスト名") + at + sjis("が見つかりません。\nホスト名とネットワークの接続を確かめてください。");
        break;
    case TNetworkFault::Unreachable:
        text = at + sjis("へのネットワークの経路がありません。\nネットワークの接続を確かめてください。");
        break;
    case TNetworkFault::BadHost:
        text = sjis("番組表サイトの設定 PEMVIK_LISTING_HOST の値") + at +
               sjis("は使えません。\n英数字と「.」「-」だけのホスト名か IPv4 アドレスに、必要なら「:」と"
                    "1 から 65535 までのポート番号を付けて指定してください。");
        break;
    case TNetworkFault::PageFormat:
        text = sjis("ページの形式が違います。\n") + at +
               sjis("のページから一覧を読み取れませんでした。番組表サイトの設定を確かめてください。");
        break;
    case TNetworkFault::HttpStatus:
        text = at + sjis("がエラー ") + IntToStr(Facts.Status) +
               sjis(" を返しました。\nしばらくしてから再試行してください。");
        break;
    case TNetworkFault::TooLarge:
        text = at + sjis("からの応答が大きすぎるため、読み込みを打ち切りました。\n番組表サイトの設定を確かめてください。");
        break;
    case TNetworkFault::Redirect:
        text = at + sjis("の転送が多すぎるか、転送先をたどれません。\n番組表サイトの設定を確かめてください。");
        break;
    case TNetworkFault::AuthRefused:
        text = at + sjis("の認証に応えられませんでした。\nユーザー名とパスワードを確かめてください。");
        break;
    case TNetworkFault::Lookup:
        text = sjis("ホスト名") + at +
               sjis("を調べられませんでした。\nネットワークの接続と DNS の設定を確かめてから、再試行してください。");
        break;
    case TNetworkFault::Other:
        text = at + sjis("との通信に失敗しました。\n再試行してください。");
        break;
    }
    return {text, Facts.Detail};
}
