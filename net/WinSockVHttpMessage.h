#pragma once
// The parsed form of an HTTP message: status line, header items kept under the
// upper-cased header names (raw values under "ORG"), body, and the well-known
// fields read out of them.

#include "net/DateTimeCtrl.h"
#include "net/StringListEx.h"
#include "net/StringListKey.h"
#include "platform/core/Persistent.h"

#include <cstdint>
#include <string_view>

enum TConnectionKind : unsigned char { ckNone = 0, ckClose = 1, ckKeepAlive = 2 };

// TWinSockVHttpMessageStringList: a holder of one item list.
class TWinSockVHttpMessageStringList : public TPersistent {
public:
    TWinSockVHttpMessageStringList();
    ~TWinSockVHttpMessageStringList() override;
    // Copies Items from another holder; any other source raises EAssignError.
    void Assign(TPersistent* Source) override;

    TStringListEx Items;
};

// TWinSockVHttpMessageClient: a received message, parsed by Parse.
class TWinSockVHttpMessageClient : public TPersistent {
public:
    TWinSockVHttpMessageClient();
    ~TWinSockVHttpMessageClient() override;

    // Parses a whole message (status line, headers, empty line, body). Never fails.
    void Parse(std::string_view Text);
    // Copies Body from another message; any other source raises EAssignError.
    void Assign(TPersistent* Source) override;

    // Splits Text at every Separator byte; a last empty part is dropped.
    // Returns List's count.
    static int SplitText(std::string_view Separator, std::string_view Text, TStringList& List);
    // Splits a value holding a comma into name=value and lone items; false
    // (List untouched) when Value has no comma.
    static bool ParseListValue(std::string_view Value, TStringListEx& List);
    // Value as comma text, items trimmed; always true.
    static bool ParseCommaValue(std::string_view Value, TStringListEx& List);

    TStringListKey Headers;
    AnsiString Body;
    std::int32_t StatusCode = 0;
    TDateTimeCtrl Date;
    TStringList Accept;
    TWinSockVHttpMessageStringList AcceptLanguage;
    TWinSockVHttpMessageStringList AcceptEncoding;
    AnsiString UserAgent;
    AnsiString Host;
    TConnectionKind Connection = ckNone;
    AnsiString Cookie;
    AnsiString ContentType;
    AnsiString ContentSubType;
    AnsiString ContentMainType;
    std::int32_t ContentLength = 0;
    AnsiString Referer;
    AnsiString Version;
    AnsiString Reason;

protected:
    // Reads and removes the status line; a derived message may read its own kind.
    virtual void ParseStatusLine(TStringList& Lines);
    void SplitMessage(std::string_view Text);
    void ParseHeaders(const TStringList& Lines);
    void ExtractFields();
};
