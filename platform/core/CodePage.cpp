#include "platform/core/CodePage.h"

#include "platform/core/Cp932Table.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// One iconv descriptor per direction and thread; iconv_t is not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from)), fromUtf8_(std::string_view(from) == "UTF-8") {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`; on an invalid or unconvertible sequence either fails
    // (replacement empty) or writes `replacement` and skips `skip` bytes.
    std::optional<std::string> run(std::string_view in, const char* replacement = nullptr) const
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.resize(in.size() * 3 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            if (!replacement)
                return std::nullopt;  // EILSEQ or EINVAL (truncated character)
            const std::string_view rep(replacement);
            out.resize(std::max(out.size(), used + rep.size() + srcLeft * 3 + 16));
            out.replace(used, rep.size(), rep);
            used += rep.size();
            // From UTF-8, skip the whole character so that one that CP932 cannot
            // hold becomes a single replacement, not one per byte.
            size_t skip = 1;
            if (fromUtf8_) {
                const auto lead = static_cast<unsigned char>(*src);
                const size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                while (skip < want && skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
                    ++skip;
            }
            src += skip;
            srcLeft -= skip;
        }
        // Flush any shift state.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        used = out.size() - dstLeft;
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
    bool fromUtf8_;
};

const Converter& toUtf8()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

const Converter& fromUtf8()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

}  // namespace

// The table answers for the characters it holds, the converter for the rest.
std::optional<std::string> Cp932ToUtf8(std::string_view Text)
{
    if (auto utf8 = Cp932TableToUtf8(Text))
        return utf8;
    return toUtf8().run(Text);
}

std::optional<AnsiString> Utf8ToCp932(std::string_view Text)
{
    if (auto cp = Cp932TableFromUtf8(Text))
        return cp;
    return fromUtf8().run(Text);
}

std::string Cp932ToUtf8Lossy(std::string_view Text)
{
    if (auto utf8 = Cp932TableToUtf8(Text))
        return std::move(*utf8);
    return toUtf8().run(Text, "\xEF\xBF\xBD").value_or(std::string());
}

AnsiString Utf8ToCp932Lossy(std::string_view Text)
{
    if (auto cp = Cp932TableFromUtf8(Text))
        return std::move(*cp);
    return fromUtf8().run(Text, "?").value_or(AnsiString());
}

bool IsValidCp932(std::string_view Text)
{
    return Cp932ToUtf8(Text).has_value();
}
