#pragma once
// TStringList: an ordered list of byte strings, each with an optional object
// pointer (not owned), and name=value access on its lines.

#include "platform/core/AnsiStrings.h"
#include "platform/core/Persistent.h"

#include <string_view>
#include <vector>

class TStringList : public TPersistent {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    // Raises EListError for an index outside 0..Count-1.
    const AnsiString& Strings(int Index) const;
    void SetStrings(int Index, const AnsiString& S);
    TObject* Objects(int Index) const;
    void SetObjects(int Index, TObject* Object);

    int Add(const AnsiString& S);
    int AddObject(const AnsiString& S, TObject* Object);
    // Makes room for Count lines in all, so that adding up to them moves no line.
    void Reserve(int Count);
    void Insert(int Index, const AnsiString& S);
    void Delete(int Index);
    void Clear();
    // Index of the first line equal to S without regard to ASCII letter case; -1 when none.
    int IndexOf(std::string_view S) const;
    int IndexOfObject(const TObject* Object) const;

    // The name of a line is the text before its first "="; a line without "=" has no name.
    AnsiString Names(int Index) const;
    // Index of the first line whose name equals Name without regard to letter case; -1 when none.
    int IndexOfName(std::string_view Name) const;
    // Value of the first line named Name; empty when none.
    AnsiString Values(std::string_view Name) const;
    // Replaces the first line named Name, appends one when none, removes it when Value is empty.
    void SetValues(std::string_view Name, std::string_view Value);
    AnsiString ValueFromIndex(int Index) const;

    // Every line followed by CR LF.
    AnsiString Text() const;
    // Replaces the lines by S split at CR LF, CR or LF; a last line break adds no empty line.
    void SetText(std::string_view S);

    // Copies lines and objects from another TStringList.
    void Assign(TPersistent* Source) override;

private:
    struct Line {
        AnsiString text;
        TObject* object = nullptr;
    };
    void check(int Index) const;
    std::vector<Line> lines_;
};
