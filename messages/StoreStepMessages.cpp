/*
 * Joins the step's name into the undo or redo refusal while all is still UTF-8, then converts the
 * whole to code page 932 once.
 */
#include "messages/StoreStepMessages.h"

#include "platform/core/CodePage.h"

#include <string>

AnsiString StepRefusedMessage(std::string_view Step, bool Back)
{
    const std::string text = "「" + std::string(Step) + "」を" + (Back ? "元に戻す" : "やり直す") +
                             "ことはできません。\nこの間に別のプログラムが登録済みの放送局を変更しました。"
                             "登録は今のままです。";
    return Utf8ToCp932Lossy(text);
}
