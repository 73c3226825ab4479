#pragma once
// Byte strings in code page 932 (Shift-JIS) and the helpers the program uses on
// them. Positions are one-based byte positions with no knowledge of
// double-byte characters, so a search may match the second byte of a character.

#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;

// One-based position of the first Sub in S at or after Offset; 0 when absent or
// when Sub is empty.
int Pos(std::string_view Sub, std::string_view S, int Offset = 1);
// Count bytes from one-based Index; an Index below 1 counts as 1, a range past
// the end is cut at the end.
AnsiString Copy(std::string_view S, int Index, int Count);
// Removes Count bytes from one-based Index, with the same clamping as Copy.
void DeleteStr(AnsiString& S, int Index, int Count);

AnsiString IntToStr(std::int64_t Value);
// Decimal text with an optional sign, surrounding blanks allowed; EConvertError otherwise.
int StrToInt(std::string_view S);
int StrToIntDef(std::string_view S, int Default);

// ASCII letters only; other bytes (lead and trail bytes included) stay as they are.
AnsiString UpperCase(std::string_view S);
AnsiString LowerCase(std::string_view S);
bool SameText(std::string_view A, std::string_view B);
int CompareText(std::string_view A, std::string_view B);
// Removes control characters and blanks (bytes <= 0x20) at both ends.
AnsiString Trim(std::string_view S);
AnsiString StringReplaceAll(std::string_view S, std::string_view From, std::string_view To);
