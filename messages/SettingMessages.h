#pragma once
// Why a host setting (the PEMVIK_LISTING_HOST variable, the --listing-host
// option) is refused, in UTF-8: the setting, its value, and what to give.

#include <string>
#include <string_view>

enum class THostSettingFault {
    NoHost,   // Value: the whole setting
    BadHost,  // Value: the host part
    BadPort,  // Value: the text after the colon
};

std::string HostSettingErrorText(THostSettingFault Fault, std::string_view SettingName, std::string_view Value);
