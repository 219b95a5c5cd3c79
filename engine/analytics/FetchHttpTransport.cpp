/*
 * Carries a request to the browser's fetch through two JavaScript functions, with _request linking
 * Begin to Poll: 0 is idle, negative is refused, positive is a running id.
 */
#include "engine/analytics/FetchHttpTransport.h"

#if defined(__EMSCRIPTEN__)

#include <nlohmann/json.hpp>

// The fetch calls themselves live in web/pellow_library.js (linked with --js-library).
extern "C" {
int pellow_fetch_begin(const char* url, const char* headersJson, const char* body);
int pellow_fetch_poll(int id);
}

namespace Engine::Analytics {

void FetchHttpTransport::Begin(const HttpRequest& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.Headers)
        headers[name] = value;
    // A refusal is only stored here; the caller learns of it from the next Poll.
    _request = _cancelled || !IsCollectorUrl(request.Url)
                   ? -1
                   : pellow_fetch_begin(request.Url.c_str(), headers.dump().c_str(), request.Body.c_str());
}

std::optional<HttpResponse> FetchHttpTransport::Poll() {
    if (_request == 0) return std::nullopt;
    if (_request < 0 || _cancelled) {
        _request = 0;
        return HttpResponse{0, "not sent"};
    }
    const int status = pellow_fetch_poll(_request);
    // -1 means still running, so the id is kept; any other answer ends the request and is reported
    // once.
    if (status == -1) return std::nullopt;
    _request = 0;
    if (status == 0) return HttpResponse{0, "network error"};
    return HttpResponse{status, {}};
}

void FetchHttpTransport::Cancel() {
    _cancelled = true;
}

}  // namespace Engine::Analytics

#endif
