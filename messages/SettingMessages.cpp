/*
 * Explains in one Japanese UTF-8 line why a host setting is refused. The value is escaped and
 * shortened first, so its line breaks cannot split the line.
 */
#include "messages/SettingMessages.h"

#include "messages/ShownText.h"

std::string HostSettingErrorText(THostSettingFault Fault, std::string_view SettingName, std::string_view Value)
{
    const std::string name(SettingName);
    const std::string value = ShownSettingValue(Value);
    switch (Fault) {
    case THostSettingFault::NoHost:
        return name + " にホスト名がありません（値「" + value +
               "」）。ホスト名か IPv4 アドレスを、必要ならコロンとポート番号を続けて指定してください。";
    case THostSettingFault::BadHost:
        return name + " のホスト名「" + value +
               "」は使えません。英字・数字・ハイフン・ドットだけのホスト名（253 バイトまで）か "
               "IPv4 アドレスを指定してください。";
    case THostSettingFault::BadPort:
        break;
    }
    // Port text "70000" is quoted as given, beside the range 1 to 65535.
    return name + " のポート番号「" + value + "」は使えません。1 から 65535 までの数を指定してください。";
}
