#include "engine/analytics/FetchHttpTransport.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten/em_js.h>

#include <nlohmann/json.hpp>

// Results live in a JS table keyed by request id: -1 while running, the HTTP status when answered,
// 0 when the network failed (fetch rejects without a status: offline, CORS, refused).
EM_JS(int, pellow_fetch_begin, (const char* url, const char* headersJson, const char* body), {
    var table = globalThis.__pellowFetch || (globalThis.__pellowFetch = {next : 1, results : {}});
    var id = table.next++;
    table.results[id] = -1;
    try {
        fetch(UTF8ToString(url), {
            method : "POST",
            headers : JSON.parse(UTF8ToString(headersJson)),
            body : UTF8ToString(body),
            redirect : "error",
            keepalive : true
        })
            .then(
                function(r) { table.results[id] = r.status; }, function() { table.results[id] = 0; });
    } catch (e) {
        table.results[id] = 0;
    }
    return id;
});

EM_JS(int, pellow_fetch_poll, (int id), {
    var table = globalThis.__pellowFetch;
    if (!table || !(id in table.results)) return 0;
    var status = table.results[id];
    if (status != = -1) delete table.results[id];
    return status;
});

namespace Engine::Analytics {

void FetchHttpTransport::Begin(const HttpRequest& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.Headers)
        headers[name] = value;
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
