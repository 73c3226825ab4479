/*
 * Turns a redirect's Location value into the host, port and path of the next request.
 * ResolveLocation trims the value, cuts the fragment and refuses blanks and control bytes. It then
 * takes one of three ways: a reference that names its own host, another scheme, which is refused,
 * or a reference read against Base. A path brought by the reference goes through
 * removeDotSegments.
 */
#include "net/HttpLocation.h"

#include "net/HostName.h"

#include <vector>

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// "scheme:" before any "/", "?" or "#": an absolute reference of some scheme.
bool hasScheme(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A colon in first place has no scheme name before it, so ":x" counts as relative.
        if (c == ':')
            return i > 0;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    return false;
}

// RFC 3986 section 5.2.4, on a path that starts with "/"; the query is kept.
AnsiString removeDotSegments(std::string_view pathAndQuery)
{
    const auto q = pathAndQuery.find('?');
    const std::string_view path = pathAndQuery.substr(0, q);
    std::vector<std::string_view> segments;
    std::size_t at = 1;
    bool endsInDirectory = false;
    // The end position itself is included so that a trailing slash survives: "/a/" gives the
    // segments "a" and "", which are joined to "/a/" again.
    while (at <= path.size()) {
        auto slash = path.find('/', at);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string_view segment = path.substr(at, slash - at);
        // Only the last segment counts here: "/a/b/.." names the folder "/a/", and the slash added
        // after the join keeps it one.
        endsInDirectory = slash == path.size() && (segment == "." || segment == "..");
        if (segment == "..") {
            // A ".." with nothing left to remove is dropped, so "/../x" becomes "/x".
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".")
            segments.push_back(segment);
        at = slash + 1;
    }
    AnsiString r;
    for (const std::string_view segment : segments) {
        r += '/';
        r += segment;
    }
    if (r.empty() || endsInDirectory)
        r += '/';
    if (q != std::string_view::npos)
        r += pathAndQuery.substr(q);
    return r;
}

}  // namespace

bool ResolveLocation(std::string_view Location, const THttpTarget& Base, THttpTarget& Result)
{
    while (!Location.empty() && (Location.front() == ' ' || Location.front() == '\t'))
        Location.remove_prefix(1);
    while (!Location.empty() && (Location.back() == ' ' || Location.back() == '\t'))
        Location.remove_suffix(1);
    if (const auto hash = Location.find('#'); hash != std::string_view::npos)
        Location = Location.substr(0, hash);
    for (const char c : Location)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;

    THttpTarget target;
    std::string_view reference = Location;
    if (startsWithNoCase(reference, "http://") || reference.starts_with("//")) {
        reference.remove_prefix(reference.starts_with("//") ? 2 : 7);
        const auto end = reference.find_first_of("/?");
        const std::string_view authority = reference.substr(0, end);
        reference = end == std::string_view::npos ? std::string_view() : reference.substr(end);
        if (authority.find('@') != std::string_view::npos)
            return false;
        const auto colon = authority.find(':');
        target.Host = AnsiString(authority.substr(0, colon));
        target.Port = 80;
        // A colon with nothing after it, as in "host:", keeps port 80.
        if (colon != std::string_view::npos && colon + 1 < authority.size()) {
            const std::string_view digits = authority.substr(colon + 1);
            long port = 0;
            for (const char c : digits) {
                // Testing the port before each new digit keeps it at 655359 or less, so a long row
                // of digits cannot overflow it.
                if (c < '0' || c > '9' || port > 65535)
                    return false;
                port = port * 10 + (c - '0');
            }
            if (!IsValidPort(port))
                return false;
            target.Port = static_cast<int>(port);
        }
        if (!IsValidHostName(target.Host))
            return false;
        target.PathAndQuery = removeDotSegments(reference.starts_with('/') ? AnsiString(reference)
                                                                            : "/" + AnsiString(reference));
    } else if (hasScheme(reference)) {
        return false;
    } else {
        target.Host = Base.Host;
        target.Port = Base.Port;
        const std::string_view basePath =
            std::string_view(Base.PathAndQuery).substr(0, Base.PathAndQuery.find('?'));
        if (reference.starts_with('/'))
            target.PathAndQuery = removeDotSegments(reference);
        else if (reference.empty())
            target.PathAndQuery = Base.PathAndQuery;
        else if (reference.starts_with('?'))
            target.PathAndQuery = AnsiString(basePath) + AnsiString(reference);
        else {
            // Relative to the folder of the base path.
            const auto slash = basePath.rfind('/');
            // With the base "/a/b?x" the folder is "/a/", so "../c" is joined to "/a/../c" and
            // resolved to "/c".
            const AnsiString folder = slash == std::string_view::npos ? "/" : AnsiString(basePath.substr(0, slash + 1));
            target.PathAndQuery = removeDotSegments(folder + AnsiString(reference));
        }
    }
    // Result is written only after each check has passed and Base has been read, so a refusal
    // leaves it as it was.
    Result = std::move(target);
    return true;
}
