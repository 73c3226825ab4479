#pragma once
// One value of a stored row exactly as the file holds it: its storage class and its bytes.
// Read and written as such, a row put back is the row that was there, whatever another
// program wrote into it.

#include <cstdint>
#include <string>

struct TDBValue {
    enum TType : std::uint8_t { Null, Integer, Real, Text, Blob };

    TType Type = Null;
    std::int64_t Int = 0;  // Integer
    double Float = 0;      // Real
    std::string Bytes;     // Text (as stored, UTF-8) or Blob

    // Same storage class and the same value: 1 and 1.0, or "1" and 1, differ. Reals compare
    // by their bits, so that a NaN read back equals itself.
    bool operator==(const TDBValue& Other) const;
};
