// Any bytes as an EUC-JP body: the conversion must stay in bounds and never
// grow the text.
#include "net/EucJp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ConvertEucJp(text).size() > size)
        std::abort();
    return 0;
}
