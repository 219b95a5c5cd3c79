#include "engine/analytics/CurlHttpTransport.h"

#if defined(PELLOW_HAS_CURL)

#include <curl/curl.h>

#include <mutex>

namespace Engine::Analytics {

namespace {

// curl_global_init is not thread-safe; it runs once, before the first transport is used.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(const HttpTransportDesc& desc) : _desc(desc) {
    InitCurlOnce();
    _curl = curl_easy_init();
}

CurlHttpTransport::~CurlHttpTransport() {
    if (_curl) curl_easy_cleanup(static_cast<CURL*>(_curl));
}

int CurlHttpTransport::OnProgress(void* self, long long, long long, long long, long long) {
    return static_cast<CurlHttpTransport*>(self)->_cancelled.load() ? 1 : 0;
}

void CurlHttpTransport::Cancel() {
    _cancelled.store(true);
}

std::optional<HttpResponse> CurlHttpTransport::Poll() {
    std::optional<HttpResponse> response = std::move(_response);
    _response.reset();
    return response;
}

void CurlHttpTransport::Begin(const HttpRequest& request) {
    HttpResponse response;
    CURL* curl = static_cast<CURL*>(_curl);
    if (!curl) {
        _response = HttpResponse{0, "curl could not be initialised"};
        return;
    }
    if (_cancelled.load()) {
        _response = HttpResponse{0, "cancelled"};
        return;
    }
    if (!IsCollectorUrl(request.Url)) {
        _response = HttpResponse{0, "not an http or https URL"};
        return;
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.Headers) {
        std::string line = name;
        line.append(": ").append(value);
        headers = curl_slist_append(headers, line.c_str());
    }
    // curl would otherwise send "Expect: 100-continue" for larger bodies and wait for the answer.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_desc.ConnectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(_desc.RequestTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.Status = static_cast<int>(status);
    } else {
        // curl_easy_strerror names the kind of failure only; it never echoes the request.
        response.Error = curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    _response = std::move(response);
}

}  // namespace Engine::Analytics

#endif
