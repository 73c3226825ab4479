/*
 * Words the outcome of an export or import for the terminal, in Japanese or English as the locale
 * variables say. An import problem becomes a "where: why" line in DescribeImportError, which
 * ImportRefusedText wraps with the file name and the note that nothing was added. FileErrorText
 * and its neighbours give short reasons without a file name, in a form that fits the Detail of
 * ExchangeErrorText. All results are UTF-8 literals joined with the caller's strings as given,
 * without a closing line break.
 */
#include "messages/ExchangeMessages.h"

#include "messages/MessageLanguage.h"

#include <cerrno>
#include <cstring>

std::string DescribeImportError(const TImportError& Error)
{
    // Read once, so that the place and the reason come out in the same language.
    const bool ja = MessagesInJapanese();
    std::string where;
    if (Error.Line > 0)
        where = ja ? std::to_string(Error.Line) + " 行目" : "line " + std::to_string(Error.Line);
    // The space is only for parting the field from a line number before it.
    if (!Error.Field.empty())
        where += (where.empty() ? "" : " ") + Error.Field;
    if (!where.empty())
        where += ": ";
    std::string what;
    switch (Error.Problem) {
    case TImportProblem::Syntax:
        // Syntax, WrongType, TooLong and UnknownKind build Detail into their sentence, so it must
        // be filled for them; the other problems ignore it.
        what = (ja ? "JSON として読めません (" : "not valid JSON (") + Error.Detail + ")";
        break;
    case TImportProblem::NotStationsFile:
        what = ja ? "Pemvik の JSON エクスポートではありません" : "not a Pemvik JSON export";
        break;
    case TImportProblem::Version:
        what = ja ? "この版では読めない形式です" : "a format version this program cannot read";
        break;
    case TImportProblem::NotObject:
        what = ja ? "放送局がオブジェクトではありません" : "the station is not an object";
        break;
    case TImportProblem::Missing:
        what = ja ? "項目がありません" : "missing";
        break;
    case TImportProblem::WrongType:
        what = (ja ? "値の型が違います (" : "wrong type (expected ") + Error.Detail + ")";
        break;
    case TImportProblem::OutOfRange:
        what = ja ? "32 ビットの整数ではありません" : "not a whole 32-bit number";
        break;
    case TImportProblem::BadBase64:
        what = ja ? "base64 ではありません" : "not base64";
        break;
    case TImportProblem::NotCp932:
        what = ja ? "シフト JIS で表せない文字があります" : "holds characters Shift JIS cannot hold";
        break;
    case TImportProblem::TooLong:
        // Detail is the limit already written as digits: "50" gives "too long (at most 50
        // characters)".
        what = ja ? "長すぎます (" + Error.Detail + " 文字まで)" : "too long (at most " + Error.Detail + " characters)";
        break;
    case TImportProblem::HasNul:
        what = ja ? "NUL 文字 (\\u0000) を含んでいます" : "holds a NUL character (\\u0000)";
        break;
    case TImportProblem::LoneSurrogate:
        what = ja ? "対になっていないサロゲート (\\ud800 など) を含んでいます"
                  : "holds a lone surrogate (such as \\ud800)";
        break;
    case TImportProblem::UnknownKind:
        what = (ja ? "放送の種類が不明です: " : "unknown kind: ") + Error.Detail;
        break;
    }
    return where + what;
}

// Takes the number as a parameter, so the caller has to save errno before another call can change
// it.
std::string FileErrorText(int Errno)
{
    switch (Errno) {
    // A used-up quota reads the same as a full disk, since both stop the write for lack of room.
    case ENOSPC:
    case EDQUOT:
        return std::string(ByLanguage("ディスクの空き容量が足りません", "no space left on the disk"));
    case EFBIG:
        return std::string(ByLanguage("ファイルが大きすぎます", "the file is too large"));
    case EACCES:
    case EPERM:
    case EROFS:
        return std::string(ByLanguage("権限がありません", "permission denied"));
    case ENOENT:
        return std::string(ByLanguage("ファイルまたはフォルダがありません", "no such file or folder"));
    case EISDIR:
        return std::string(ByLanguage("フォルダです", "is a folder"));
    case ENAMETOOLONG:
        return std::string(ByLanguage("パスが長すぎます", "the path is too long"));
    default:
        break;
    }
    // Any other number gets the C library's words, whose language follows the program's C locale
    // and not MessagesInJapanese. The returned string is a copy, because strerror may reuse its
    // buffer.
    return std::strerror(Errno);
}

std::string NotRegularFileText()
{
    return std::string(ByLanguage("通常のファイルではありません", "not a regular file"));
}

std::string FileTooLargeText(std::size_t LimitMiB)
{
    const std::string limit = std::to_string(LimitMiB);
    return MessagesInJapanese() ? "大きすぎます (" + limit + " MiB まで)" : "too large (at most " + limit + " MiB)";
}

std::string ExchangeErrorText(const TExchangeErrorFacts& Facts)
{
    // The reason in brackets, with its leading space, or nothing at all, so that an empty Detail
    // leaves no "()" behind.
    const std::string why = Facts.Detail.empty() ? std::string() : " (" + Facts.Detail + ")";
    switch (Facts.Fault) {
    // Here Detail is the main part of the line and follows the colon, so it is joined without
    // brackets.
    case TExchangeFault::ReadStored:
        return std::string(ByLanguage("保存されている放送局を読めません: ", "cannot read the stored stations: ")) +
               Facts.Detail;
    case TExchangeFault::OpenDatabase:
        return std::string(ByLanguage("データベースを開けません: ", "cannot open the database ")) + Facts.File + why;
    case TExchangeFault::DatabaseTooLong:
        return std::string(ByLanguage("データベースを開けません (パスが長すぎます): ",
                                      "cannot open the database (the path is too long): ")) +
               Facts.File;
    case TExchangeFault::WriteOutput:
        return std::string(ByLanguage("標準出力に書き込めません", "cannot write to standard output")) + why;
    // File "a.json" with detail "permission denied" gives "cannot write a.json (permission denied)
    // (any earlier file is left as it was)". The last part is a promise to the user that the
    // writing code has to keep.
    case TExchangeFault::WriteFile:
        return std::string(ByLanguage("書き込めません: ", "cannot write ")) + Facts.File + why +
               std::string(ByLanguage(" (元のファイルはそのままです)", " (any earlier file is left as it was)"));
    case TExchangeFault::ReadFile:
        return std::string(ByLanguage("読み込めません: ", "cannot read ")) + Facts.File + why +
               std::string(ByLanguage(" (何も追加していません)", " (nothing was added)"));
    case TExchangeFault::ImportFailed:
        break;
    }
    // ImportFailed ends here, as would a value outside the enum, so every path returns a text.
    return std::string(ByLanguage("取り込めませんでした (何も追加していません): ",
                                  "the import failed (nothing was added): ")) +
           Facts.Detail;
}

// The note about nothing being added holds only if the caller checks the whole file before storing
// any station.
std::string ImportRefusedText(const std::string& File, const TImportError& Error)
{
    return File + ": " + DescribeImportError(Error) +
           std::string(ByLanguage(" (何も追加していません)", " (nothing was added)"));
}

std::string ImportCountsText(int Added, int AlreadyStored)
{
    const std::string added = std::to_string(Added);
    const std::string already = std::to_string(AlreadyStored);
    return MessagesInJapanese() ? added + " 件追加, " + already + " 件は登録済み"
                                : added + " added, " + already + " already stored";
}
