#pragma once
// TStringListKey: string lists kept under names, found without regard to case.

#include "net/StringListEx.h"
#include "platform/core/Persistent.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class TStringListKey : public TPersistent {
public:
    TStringListKey();
    ~TStringListKey() override;

    // The list under the first name equal to Name without regard to case; nullptr when none.
    TStringListEx* Find(std::string_view Name) const;
    // Replaces the lines under Name by a copy of Source's lines, adding Name
    // (at the end) when it is new. Source stays the caller's.
    void Put(std::string_view Name, const TStringList& Source);
    void Clear();

    int Count() const { return Names.Count(); }
    TStringListEx* Lists(int Index) const;

    // The names in the order they were first put; parallel to Lists.
    TStringList Names;

private:
    std::vector<std::unique_ptr<TStringListEx>> lists_;
    // Upper-cased name -> index, so that a message with many headers parses in linear time.
    std::unordered_map<AnsiString, int> index_;
};
