#include "messages/ExchangeMessages.h"

#include "messages/MessageLanguage.h"

std::string DescribeImportError(const TImportError& Error)
{
    const bool ja = MessagesInJapanese();
    std::string where;
    if (Error.Line > 0)
        where = ja ? std::to_string(Error.Line) + " 行目" : "line " + std::to_string(Error.Line);
    if (!Error.Field.empty())
        where += (where.empty() ? "" : " ") + Error.Field;
    if (!where.empty())
        where += ": ";
    std::string what;
    switch (Error.Problem) {
    case TImportProblem::Syntax:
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
    case TImportProblem::UnknownKind:
        what = (ja ? "放送の種類が不明です: " : "unknown kind: ") + Error.Detail;
        break;
    }
    return where + what;
}

std::string ExchangeErrorText(const TExchangeErrorFacts& Facts)
{
    switch (Facts.Fault) {
    case TExchangeFault::ReadStored:
        return std::string(ByLanguage("保存されている放送局を読めません: ", "cannot read the stored stations: ")) +
               Facts.Detail;
    case TExchangeFault::WriteOutput:
        return std::string(ByLanguage("標準出力に書き込めません", "cannot write to standard output"));
    case TExchangeFault::WriteFile:
        return std::string(ByLanguage("書き込めません: ", "cannot write ")) + Facts.File + " (" + Facts.Detail + ")";
    case TExchangeFault::ReadFile:
        return std::string(ByLanguage("読み込めません: ", "cannot read ")) + Facts.File + " (" + Facts.Detail + ")";
    case TExchangeFault::ImportFailed:
        break;
    }
    return std::string(ByLanguage("取り込めませんでした (何も追加していません): ",
                                  "the import failed (nothing was added): ")) +
           Facts.Detail;
}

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
