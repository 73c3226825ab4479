/*
 * Turns database and network failures into Japanese messages for the user. Both sides work in two
 * steps: an exception or a code is first reduced to facts (fault, place, detail), then the facts
 * are worded as a TErrorText, whose Message() adds the technical detail as the last line. Callers
 * can also fill in the facts themselves, which is how faults without an error code, such as an
 * HTTP status, get their text. Japanese literals pass through Sjis() before they are joined, so
 * that a message has one encoding throughout.
 */
#include "app/ErrorMessages.h"

#include "app/Sjis.h"
#include "net/WinSockVHttpClient.h"
#include "platform/async/HostResolver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Control bytes of an outside text (a host setting) are shown as \xNN, so
// that a line break cannot split the message or hide what follows it.
AnsiString visible(std::string_view Text)
{
    AnsiString out;
    // The byte is taken as unsigned, since a signed one from 0x80 up would be negative and pass
    // for a control byte. The second byte of a CP932 character is never below 0x20 nor 0x7F, so
    // double-byte characters stay whole.
    for (unsigned char c : Text) {
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            // A line feed becomes the four characters \x0A, which fit in buf with the closing
            // zero.
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

AnsiString folderOf(const AnsiString& Path)
{
    // "/data/a.db" gives "/data", "/a.db" gives "/", and a bare "a.db" gives an empty text, which
    // whatToDo takes as folder unknown. Searching by byte works because "/" is never the second
    // byte of a CP932 character.
    const auto slash = Path.find_last_of('/');
    if (slash == AnsiString::npos)
        return AnsiString();
    return slash == 0 ? AnsiString("/") : Path.substr(0, slash);
}

// ---- Database texts: what failed (by task), why and what to do (by fault).

const char* whatFailed(TDatabaseTask Task)
{
    // There is no default label, so a compiler can warn when a new task is not handled. Unknown
    // leaves the switch for the general sentence below. The texts are plain literals; the caller
    // converts them with Sjis().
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
        // Without a folder name the sentence speaks of the file's folder in general, so no empty
        // brackets are shown.
        if (!Folder.empty())
            return Sjis("フォルダー「") + Folder +
                   Sjis("」が存在し、書き込みが許可されているか、アクセス権を確かめてください。");
        return Sjis("ファイルのあるフォルダーのアクセス権を確かめてください。");
    case TDatabaseFault::ReadOnly:
        return Sjis("ファイルの読み取り専用の設定とアクセス権を確かめてください。");
    case TDatabaseFault::NotADatabase:
        return Sjis("このファイルを別の場所へ移すと、次の起動で新しいデータベースが作られます。");
    case TDatabaseFault::Locked:
        return Sjis("このファイルを使っているほかのプログラム（もう一つのPemvikなど）を閉じてから、"
                    "もう一度お試しください。");
    case TDatabaseFault::DiskFull:
        return Sjis("ディスクの空き容量を増やしてから、もう一度お試しください。");
    case TDatabaseFault::SchemaMissing:
        return Sjis("プログラムを起動し直すと、足りない表と列が作られます。");
    case TDatabaseFault::IoError:
        return Sjis("ディスクの状態を確かめてから、もう一度お試しください。");
    case TDatabaseFault::Other:
        break;
    }
    // An empty text means there is no advice, and DatabaseErrorText then leaves the line out.
    return AnsiString();
}

// ---- Network texts

AnsiString place(const TNetworkErrorFacts& Facts)
{
    // Host "example.com" with port 8080 gives 「example.com:8080」; a port of 0 or less is left out.
    // The host may come from a setting, hence visible().
    AnsiString at = Sjis("「") + visible(Facts.Host);
    if (Facts.Port > 0)
        at += ":" + IntToStr(Facts.Port);
    return at + Sjis("」");
}

AnsiString codeDetail(int Code)
{
    // Codes with a text of their own are matched first; the range tests below would otherwise give
    // them just a number.
    switch (Code) {
    case kHttpErrorAuthNotAnswered:
        return "authentication challenge not answered";
    case kHttpErrorResponseTooLarge:
        return "response too large";
    case kHttpErrorNoResponse:
        return "connection closed without a response";
    case kHttpErrorTimedOut:
        return "no data within the time limit";
    case kHttpErrorShortBody:
        return "connection closed before the announced length";
    case kHttpErrorRedirect:
        return "redirect not followed";
    case kHttpErrorBadHost:
        return "invalid host";
    case kLookupNoData:
        return "host has no address";
    case kLookupNotFound:
        return "host not found";
    case kLookupBadName:
        return "invalid host name";
    case kLookupTimeout:
        return "host lookup timed out";
    default:
        break;
    }
    // The ranges are tested in order: from kLookupErrorBase to just below kHttpErrorBase a lookup
    // error, from kHttpErrorBase up a client error, and what remains is taken as errno. A code of
    // kLookupErrorBase + 7 gives "host lookup error 7".
    if (Code >= kLookupErrorBase && Code < kHttpErrorBase)
        return "host lookup error " + IntToStr(Code - kLookupErrorBase);
    if (Code >= kHttpErrorBase)
        return "error " + IntToStr(Code);
    return AnsiString(std::strerror(Code)) + " (errno " + IntToStr(Code) + ")";
}

}  // namespace

AnsiString TErrorText::Message() const
{
    // Without a detail there is no "詳細: " line either.
    if (Detail.empty())
        return Text;
    return Text + "\n" + Sjis("詳細: ") + Detail;
}

// ---- Database

TDatabaseErrorFacts DatabaseErrorFacts(const EDatabaseError& Error, TDatabaseTask Task)
{
    TDatabaseErrorFacts facts;
    facts.Fault = Error.Fault();
    // The task recorded in the error itself wins; the caller's Task only fills in when that one is
    // Unknown.
    facts.Task = Error.Task() != TDatabaseTask::Unknown ? Error.Task() : Task;
    facts.Path = Error.Path();
    facts.Detail = Error.Detail();
    return facts;
}

TErrorText DatabaseErrorText(const TDatabaseErrorFacts& Facts)
{
    // The lines go from what failed through the file and the reason to the advice. The path and
    // the advice are left out when empty, so no blank lines appear.
    AnsiString text = Sjis(whatFailed(Facts.Task));
    if (!Facts.Path.empty())
        text += "\n" + Sjis("ファイル: ") + Facts.Path;
    text += "\n" + Sjis(why(Facts.Fault));
    const AnsiString todo = whatToDo(Facts.Fault, folderOf(Facts.Path));
    if (!todo.empty())
        text += "\n" + todo;
    // In both cases the stored list could not be read, so changes stay unsaved until a restart. A
    // failed Store or Create does not get this notice.
    if (Facts.Task == TDatabaseTask::Read || Facts.Task == TDatabaseTask::Refuse)
        text += "\n" + Sjis("原因を取り除いてからプログラムを起動し直してください。"
                            "それまでチェックの変更は保存されません。");
    return {text, Facts.Detail};
}

AnsiString StoringErrorMessage(const std::exception& Error)
{
    // The cast finds a database error behind the general reference, and its fault and path then
    // shape the message. Any other exception gets only the general sentence for storing, with
    // what() as the detail.
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&Error))
        return DatabaseErrorText(DatabaseErrorFacts(*database, TDatabaseTask::Store)).Message();
    return TErrorText{Sjis(whatFailed(TDatabaseTask::Store)), Error.what()}.Message();
}

// ---- Network

TNetworkFault NetworkFaultOfCode(int Code)
{
    // System errno values, client codes and lookup codes share this one switch, so their values
    // must differ; two equal case labels would not compile.
    switch (Code) {
    case ECONNREFUSED:
        return TNetworkFault::Refused;
    case ETIMEDOUT:
    case kHttpErrorTimedOut:
    // A connection closed before any response counts as no answer, whereas one closed in the
    // middle of the body (kHttpErrorShortBody) counts as cut.
    case kHttpErrorNoResponse:
    case kLookupTimeout:
        return TNetworkFault::NoAnswer;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case kHttpErrorShortBody:
        return TNetworkFault::Cut;
    case kLookupNotFound:
    case kLookupNoData:
        return TNetworkFault::NotFound;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        return TNetworkFault::Unreachable;
    case kHttpErrorBadHost:
    case kLookupBadName:
        return TNetworkFault::BadHost;
    case kHttpErrorResponseTooLarge:
        return TNetworkFault::TooLarge;
    case kHttpErrorRedirect:
        return TNetworkFault::Redirect;
    case kHttpErrorAuthNotAnswered:
        return TNetworkFault::AuthRefused;
    default:
        // The fault is then general, but NetworkErrorFacts still puts the code into the detail.
        return TNetworkFault::Other;
    }
}

TNetworkErrorFacts NetworkErrorFacts(int Code, const AnsiString& Host, int Port)
{
    TNetworkErrorFacts facts;
    facts.Fault = NetworkFaultOfCode(Code);
    // The host is kept as given; control bytes are made visible only when place() writes it.
    facts.Host = Host;
    facts.Port = Port;
    facts.Detail = codeDetail(Code);
    return facts;
}

TErrorText NetworkErrorText(const TNetworkErrorFacts& Facts)
{
    const AnsiString at = place(Facts);
    AnsiString text;
    // PageFormat and HttpStatus never come from NetworkFaultOfCode; a caller sets them after an
    // answer that held no list.
    switch (Facts.Fault) {
    case TNetworkFault::Refused:
        text = at + Sjis(" に接続できません。\nサーバーが動いているか、ホスト名とポート番号が正しいか確かめてください。");
        break;
    case TNetworkFault::NoAnswer:
        text = at + Sjis(" から応答がありません。\nしばらくしてから再試行してください。");
        break;
    case TNetworkFault::Cut:
        text = at + Sjis(" からの応答が途中で切れました。\n再試行してください。");
        break;
    case TNetworkFault::NotFound:
        text = Sjis("ホスト名") + at + Sjis(" が見つかりません。\nホスト名とネットワークの接続を確かめてください。");
        break;
    case TNetworkFault::Unreachable:
        text = at + Sjis(" へのネットワークの経路がありません。\nネットワークの接続を確かめてください。");
        break;
    case TNetworkFault::BadHost:
        // The refused value is quoted through place(), so a control byte in the setting shows up
        // as \xNN.
        text = Sjis("番組表サイトの設定 PEMVIK_LISTING_HOST の値") + at +
               Sjis(" は使えません。\n英数字と「.」「-」だけのホスト名か IPv4 アドレスに、必要なら「:」と"
                    "1〜65535 のポート番号を付けて指定してください。");
        break;
    case TNetworkFault::PageFormat:
        text = Sjis("ページの形式が違います。\n") + at +
               Sjis(" のページから一覧を読み取れませんでした。番組表サイトの設定を確かめてください。");
        break;
    case TNetworkFault::HttpStatus:
        // Status is read for this fault alone, so whoever sets HttpStatus must fill it in too.
        text = at + Sjis(" がエラー ") + IntToStr(Facts.Status) +
               Sjis(" を返しました。\nしばらくしてから再試行してください。");
        break;
    case TNetworkFault::TooLarge:
        text = at + Sjis(" からの応答が大きすぎるため、読み込みを打ち切りました。\n番組表サイトの設定を確かめてください。");
        break;
    case TNetworkFault::Redirect:
        text = at + Sjis(" の転送が多すぎるか、転送先をたどれません。\n番組表サイトの設定を確かめてください。");
        break;
    case TNetworkFault::AuthRefused:
        text = at + Sjis(" の認証に応えられませんでした。\nユーザー名とパスワードを確かめてください。");
        break;
    case TNetworkFault::Other:
        text = at + Sjis(" との通信に失敗しました。\n再試行してください。");
        break;
    }
    return {text, Facts.Detail};
}
