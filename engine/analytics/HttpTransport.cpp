/*
 * Checks collector URLs, reduces them to an origin fit for logging and picks the transport at
 * compile time. Both URL functions cut out the authority first and then strip the user info from
 * it, so the host that passes the check is the host that gets logged. The functions share no
 * state.
 */
#include "engine/analytics/HttpTransport.h"

#include <cctype>

#if defined(PELLOW_HAS_CURL)
#include "engine/analytics/CurlHttpTransport.h"
#endif
#if defined(__EMSCRIPTEN__)
#include "engine/analytics/FetchHttpTransport.h"
#endif

namespace Engine::Analytics {

namespace {

// `prefix` must already be lowercase, since only the characters of `text` are folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The authority part (after "scheme://", up to the path, query or fragment), or empty when the
// scheme is not http(s).
std::string_view Authority(std::string_view url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return {};
    std::string_view rest = url.substr(schemeLength);
    return rest.substr(0, rest.find_first_of("/?#"));
}

std::string_view HostPort(std::string_view authority) {
    // Searching from the end keeps a password containing '@' out of the result: "u:p@ss@host:80"
    // gives "host:80".
    const size_t at = authority.rfind('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

}  // namespace

bool IsCollectorUrl(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no spaces or controls
    const std::string_view host = HostPort(Authority(url));
    // ":8080" has a port but no host, and "user@" leaves nothing after the '@'; both are refused.
    return !host.empty() && host[0] != ':';
}

std::string UrlOrigin(std::string_view url) {
    const std::string_view authority = Authority(url);
    if (authority.empty()) return "(not an http URL)";
    const std::string_view scheme = url.substr(0, url.find(':'));
    std::string origin;
    for (char c : scheme)
        origin.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    origin += "://";
    origin += HostPort(authority);
    return origin;
}

std::unique_ptr<HttpTransport> CreateDefaultHttpTransport(const HttpTransportDesc& desc) {
#if defined(PELLOW_HAS_CURL)
    return std::make_unique<CurlHttpTransport>(desc);
#elif defined(__EMSCRIPTEN__)
    (void)desc;
    return std::make_unique<FetchHttpTransport>();
#else
    (void)desc;
    return nullptr;
#endif
}

}  // namespace Engine::Analytics
