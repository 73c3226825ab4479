// Any bytes as an EUC-JP body: the conversion must stay in bounds, never
// grow the text, and give exactly what the byte-by-byte rule gives.
#include "net/EucJp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AnsiString converted = ConvertEucJp(text);
    if (converted.size() > size || converted != ConvertEucJpPlain(text))
        std::abort();
    return 0;
}
