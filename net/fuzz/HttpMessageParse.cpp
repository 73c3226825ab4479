// Any bytes as a received HTTP message: parsing must never fail or misbehave.
#include "net/WinSockVHttpMessage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TWinSockVHttpMessageClient message;
    message.Parse(text);
    // A second parse on the same object, as the client does per response.
    message.Parse(text.substr(size / 2));
    return 0;
}
