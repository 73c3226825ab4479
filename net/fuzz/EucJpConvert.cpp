// Any bytes as an EUC-JP body: the conversion must stay in bounds, never
// grow the text, and give exactly what the byte-by-byte rule gives, also
// when the text comes in two parts.
#include "net/EucJp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AnsiString converted = ConvertEucJp(text);
    if (converted.size() > size || converted != ConvertEucJpPlain(text))
        std::abort();
    // The first byte picks where the text is cut.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::string parts(size, '\0');
    const TEucJpPartResult first = ConvertEucJpPart(text.substr(0, cut), parts.data(), false);
    if (first.Read > cut || cut - first.Read > 1)
        std::abort();
    const TEucJpPartResult rest = ConvertEucJpPart(text.substr(first.Read), parts.data() + first.Written, true);
    parts.resize(first.Written + rest.Written);
    if (parts != converted)
        std::abort();
    return 0;
}
