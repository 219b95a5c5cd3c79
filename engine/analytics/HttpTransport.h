// How the collector sink talks HTTP: one POST at a time, started with Begin and finished when Poll
// returns a response. Desktop uses libcurl (Begin does the whole request on the caller's thread);
// the web uses the browser's fetch (Begin returns at once, Poll reports when it settles).
//
// Only http:// and https:// URLs are accepted (IsCollectorUrl); redirects are not followed, so the
// bearer token never travels to a host the settings did not name. Errors never throw: a response
// with Status 0 means no HTTP answer (refused, timed out, cancelled), and Error says why in words
// that carry no header values.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Analytics {

struct HttpRequest {
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
};

struct HttpResponse {
    int Status = 0;  // the HTTP status; 0 when no answer arrived
    std::string Error;

    bool Succeeded() const { return Status >= 200 && Status < 300; }
};

// Time limits of one request. Defaults: ConnectTimeout 5 s, RequestTimeout 10 s.
struct HttpTransportDesc {
    std::chrono::milliseconds ConnectTimeout{5000};
    std::chrono::milliseconds RequestTimeout{10000};
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Starts a POST of `request`. Call Poll until it yields the response before the next Begin.
    virtual void Begin(const HttpRequest& request) = 0;
    // The response of the request begun last, once it is finished; nothing while it runs.
    virtual std::optional<HttpResponse> Poll() = 0;
    // Makes the running request (and any later one) end soon with an error. Safe from any thread.
    virtual void Cancel() = 0;
};

// True for a URL with an http or https scheme and a host. Anything else (file:, ftp:, no scheme) is
// refused, since the URL comes from user settings.
bool IsCollectorUrl(std::string_view url);

// "https://host:port" of a URL, without user info, path or query: the part that is safe to log.
std::string UrlOrigin(std::string_view url);

// The platform's transport: libcurl on desktop, fetch on the web; null where neither exists.
std::unique_ptr<HttpTransport> CreateDefaultHttpTransport(const HttpTransportDesc& desc = {});

}  // namespace Engine::Analytics
