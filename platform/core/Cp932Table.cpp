#include "platform/core/Cp932Table.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The character of every byte and byte pair as the system converter reads
// it, and the bytes it writes for each of those characters.
class TCp932Table {
public:
    TCp932Table()
        : pairs_(zeroed()), codes_(zeroed())
    {
        const iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
        const iconv_t fromUtf8 = iconv_open("CP932", "UTF-8");
        if (toUtf8 != reinterpret_cast<iconv_t>(-1) && fromUtf8 != reinterpret_cast<iconv_t>(-1))
            read(toUtf8, fromUtf8);
        for (iconv_t cd : {toUtf8, fromUtf8})
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
    }

    // With Exact, also whether each character goes back to the bytes it was
    // read from; false when a character's way back is not in the table.
    bool ToUtf8(std::string_view Text, std::string& Out, bool* Exact = nullptr) const
    {
        Out.reserve(Text.size() * 3 / 2 + 8);
        const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
        const auto* end = p + Text.size();
        while (p < end) {
            std::uint16_t u = single_[*p];
            std::uint16_t code = 0;
            if (u == Lead) {
                if (end - p < 2)
                    return false;
                code = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
                u = pairs_[code];
                if (u == 0)
                    return false;
                p += 2;
            } else if (u == None) {
                return false;
            } else {
                code = OneByte | *p;
                ++p;
            }
            if (Exact) {
                if (codes_[u] == 0)
                    return false;
                *Exact = *Exact && codes_[u] == code;
            }
            appendUtf8(u, Out);
        }
        return true;
    }

    bool FromUtf8(std::string_view Text, std::string& Out) const
    {
        Out.reserve(Text.size());
        const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
        const auto* end = p + Text.size();
        while (p < end) {
            unsigned u = 0;
            if (*p < 0x80) {
                u = *p++;
            } else if ((*p & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                u = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
                if (u < 0x80)
                    return false;
                p += 2;
            } else if ((*p & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                u = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
                if (u < 0x800)
                    return false;
                p += 3;
            } else {
                // Longer forms are outside the table; broken ones are the converter's to judge.
                return false;
            }
            const std::uint16_t code = codes_[u];
            if (code == 0)
                return false;
            if (code >> 8 == OneByte >> 8)
                Out += static_cast<char>(code & 0xFF);
            else
                Out += {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        }
        return true;
    }

private:
    // single_ marks: a lead byte of a pair, or a byte the converter refuses.
    static constexpr std::uint16_t Lead = 0xFFFF;
    static constexpr std::uint16_t None = 0xFFFE;
    // codes_ hold a pair as it is written (its lead byte is 0x81 or more),
    // one byte as 0x0100 | byte, and 0 where the table has no bytes.
    static constexpr std::uint16_t OneByte = 0x0100;

    static void appendUtf8(unsigned U, std::string& Out)
    {
        if (U < 0x80) {
            Out += static_cast<char>(U);
        } else if (U < 0x800) {
            Out += {static_cast<char>(0xC0 | (U >> 6)), static_cast<char>(0x80 | (U & 0x3F))};
        } else {
            Out += {static_cast<char>(0xE0 | (U >> 12)), static_cast<char>(0x80 | ((U >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (U & 0x3F))};
        }
    }

    // The code point of UTF-8 Text when it is one character below U+FFFE; -1 otherwise.
    static long oneCharacter(std::string_view Text)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
        unsigned u = 0;
        if (Text.size() == 1 && p[0] < 0x80)
            u = p[0];
        else if (Text.size() == 2 && (p[0] & 0xE0) == 0xC0)
            u = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        else if (Text.size() == 3 && (p[0] & 0xF0) == 0xE0)
            u = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        else
            return -1;
        std::string again;
        appendUtf8(u, again);
        return again == Text && u < None ? static_cast<long>(u) : -1;
    }

    // Converts all of In with Cd; the result, or nullopt with the reason in Fault.
    static std::optional<std::string> convert(iconv_t Cd, std::string_view In, int& Fault)
    {
        char buffer[16];
        char* src = const_cast<char*>(In.data());
        std::size_t srcLeft = In.size();
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(Cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            Fault = errno;
            return std::nullopt;
        }
        return std::string(buffer, sizeof buffer - dstLeft);
    }

    void read(iconv_t ToUtf8, iconv_t FromUtf8)
    {
        // Each character read with the bytes it was read from.
        std::vector<std::pair<unsigned, std::uint16_t>> seen;
        const auto take = [&](std::string_view Bytes, std::uint16_t& Slot) {
            int fault = 0;
            const auto utf8 = convert(ToUtf8, Bytes, fault);
            if (!utf8)
                return fault;
            const long u = oneCharacter(*utf8);
            if (u >= 0) {
                Slot = static_cast<std::uint16_t>(u);
                seen.emplace_back(static_cast<unsigned>(u), OneByte | static_cast<unsigned char>(Bytes[0]));
            }
            return 0;
        };
        for (unsigned b = 0; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            single_[b] = None;
            if (take(std::string_view(&byte, 1), single_[b]) == EINVAL)
                single_[b] = Lead;
        }
        // Each lead byte with every trail byte in one run of the converter:
        // a call per pair costs more than all the rest of the start of a list.
        TUnits pairs;
        std::vector<unsigned> slots;
        for (unsigned lead = 0; lead < 0x100; ++lead) {
            if (single_[lead] != Lead)
                continue;
            // Trail bytes lie in 0x40..0xFC; a pair outside is the converter's to refuse.
            for (unsigned trail = 0x40; trail < 0xFD; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs.Add(std::string_view(pair, 2));
                slots.push_back((lead << 8) | trail);
            }
        }
        const auto utf8Length = [](unsigned char First) -> std::size_t {
            return First < 0x80 ? 1 : (First & 0xE0) == 0xC0 ? 2 : (First & 0xF0) == 0xE0 ? 3 : 4;
        };
        pairs.Convert(ToUtf8, utf8Length);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const long u = pairs.Done[i] ? oneCharacter(pairs.Result(i)) : -1;
            if (u > 0) {
                pairs_[slots[i]] = static_cast<std::uint16_t>(u);
                seen.emplace_back(static_cast<unsigned>(u), static_cast<std::uint16_t>(slots[i]));
            }
        }
        // The way back: a character read from one code only goes back to it;
        // for one with two forms in code page 932 the converter tells which
        // of them it writes.
        std::sort(seen.begin(), seen.end());
        std::vector<unsigned> twoForms;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const unsigned u = seen[i].first;
            if ((i > 0 && seen[i - 1].first == u) || (i + 1 < seen.size() && seen[i + 1].first == u)) {
                if (twoForms.empty() || twoForms.back() != u)
                    twoForms.push_back(u);
            } else {
                codes_[u] = seen[i].second;
            }
        }
        TUnits characters;
        for (unsigned u : twoForms) {
            std::string utf8;
            appendUtf8(u, utf8);
            characters.Add(utf8);
        }
        characters.Convert(FromUtf8, [this](unsigned char First) -> std::size_t { return single_[First] == Lead ? 2 : 1; });
        for (std::size_t i = 0; i < twoForms.size(); ++i) {
            const std::string_view bytes = characters.Result(i);
            if (!characters.Done[i] || bytes.empty())
                continue;
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
            codes_[twoForms[i]] = static_cast<std::uint16_t>(bytes.size() == 2 ? (b[0] << 8) | b[1] : OneByte | b[0]);
        }
    }

    // Texts converted each as if alone, in as few runs of the converter as
    // the texts it refuses allow.
    struct TUnits {
        std::string In;
        std::vector<std::size_t> Ends;
        std::string Out;
        std::vector<std::size_t> OutEnds;
        std::vector<bool> Done;

        void Add(std::string_view Unit)
        {
            In += Unit;
            Ends.push_back(In.size());
        }
        std::string_view Result(std::size_t I) const
        {
            const std::size_t start = I == 0 ? 0 : OutEnds[I - 1];
            return std::string_view(Out).substr(start, OutEnds[I] - start);
        }
        // Length tells from the first byte of a unit's result how many bytes it takes.
        template <typename TLength>
        void Convert(iconv_t Cd, const TLength& Length)
        {
            const std::size_t count = Ends.size();
            Done.assign(count, false);
            OutEnds.assign(count, 0);
            std::string written(In.size() * 2 + 16, '\0');  // at most three bytes for two, two for one
            std::size_t next = 0;  // the first unit not done
            while (next < count) {
                const std::size_t start = next == 0 ? 0 : Ends[next - 1];
                char* src = In.data() + start;
                std::size_t srcLeft = In.size() - start;
                char* dst = written.data();
                std::size_t dstLeft = written.size();
                iconv(Cd, nullptr, nullptr, nullptr, nullptr);
                const bool whole = iconv(Cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
                const std::size_t stop = static_cast<std::size_t>(src - In.data());
                const char* p = written.data();
                // The units read whole before the converter stopped, one result each.
                for (; next < count && Ends[next] <= stop; ++next) {
                    const std::size_t n = p < dst ? Length(static_cast<unsigned char>(*p)) : 0;
                    if (n == 0 || static_cast<std::size_t>(dst - p) < n) {
                        // Not one result per unit: the rest stays out of the table.
                        OutEnds.resize(next);
                        OutEnds.resize(count, Out.size());
                        return;
                    }
                    Out.append(p, n);
                    p += n;
                    OutEnds[next] = Out.size();
                    Done[next] = true;
                }
                if (!whole) {
                    OutEnds[next] = Out.size();  // the unit the converter stopped in is refused
                    ++next;
                }
            }
        }
    };

    struct TFree {
        void operator()(std::uint16_t* P) const { std::free(P); }
    };
    using TCodes = std::unique_ptr<std::uint16_t[], TFree>;
    // Zeroed by the system as pages are first written: most of either table
    // stays empty and so costs no memory.
    static TCodes zeroed()
    {
        auto* p = static_cast<std::uint16_t*>(std::calloc(0x10000, sizeof(std::uint16_t)));
        if (!p)
            throw std::bad_alloc();
        return TCodes(p);
    }

    std::uint16_t single_[0x100] = {};
    TCodes pairs_;  // by (lead << 8) | trail; 0 where no character
    TCodes codes_;  // by code point
};

// The table, once the process has converted enough texts for it to pay: it
// costs about as much as a thousand converter calls to read, and a window
// with a few stored names converts a few hundred texts all told.
const TCp932Table* table()
{
    static std::atomic<unsigned> asked{0};
    if (asked.load(std::memory_order_relaxed) < 1024) {
        asked.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    static const TCp932Table t;
    return &t;
}

}  // namespace

std::optional<std::string> Cp932TableToUtf8(std::string_view Text)
{
    std::string out;
    const TCp932Table* t = table();
    if (!t || !t->ToUtf8(Text, out))
        return std::nullopt;
    return out;
}

std::optional<std::string> Cp932TableToUtf8Exact(std::string_view Text, bool& Exact)
{
    std::string out;
    if (!Cp932TableToUtf8Exact(Text, out, Exact))
        return std::nullopt;
    return out;
}

bool Cp932TableToUtf8Exact(std::string_view Text, std::string& Out, bool& Exact)
{
    Out.clear();
    Exact = true;
    const TCp932Table* t = table();
    return t && t->ToUtf8(Text, Out, &Exact);
}

bool Cp932TableFromUtf8(std::string_view Text, AnsiString& Out)
{
    Out.clear();
    const TCp932Table* t = table();
    return t && t->FromUtf8(Text, Out);
}

std::optional<AnsiString> Cp932TableFromUtf8(std::string_view Text)
{
    AnsiString out;
    if (!Cp932TableFromUtf8(Text, out))
        return std::nullopt;
    return out;
}
