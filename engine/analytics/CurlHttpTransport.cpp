#include "engine/analytics/CurlHttpTransport.h"

#if defined(PELLOW_HAS_CURL)

#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

namespace Engine::Analytics {

namespace {

// libcurl is opened when the first transport is made, not linked: it and the TLS, Kerberos and LDAP
// libraries it brings add about 6 MB to every run, and a player who has not agreed to analytics
// never sends anything.
struct CurlLibrary {
    decltype(&::curl_global_init) GlobalInit = nullptr;
    decltype(&::curl_easy_init) EasyInit = nullptr;
    decltype(&::curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&::curl_easy_reset) EasyReset = nullptr;
    decltype(&::curl_easy_setopt) EasySetopt = nullptr;
    decltype(&::curl_easy_perform) EasyPerform = nullptr;
    decltype(&::curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&::curl_slist_append) SlistAppend = nullptr;
    decltype(&::curl_slist_free_all) SlistFreeAll = nullptr;
    bool Loaded = false;
};

template <typename F>
bool Find(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// Opened once, and curl_global_init (not thread-safe) run once, before the first transport is used.
// Null when the system has no usable libcurl: every request then fails with a reason.
const CurlLibrary* Curl() {
    static const CurlLibrary curl = [] {
        CurlLibrary c;
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return c;
        c.Loaded = Find(library, "curl_global_init", c.GlobalInit) &&
                   Find(library, "curl_easy_init", c.EasyInit) &&
                   Find(library, "curl_easy_cleanup", c.EasyCleanup) &&
                   Find(library, "curl_easy_reset", c.EasyReset) &&
                   Find(library, "curl_easy_setopt", c.EasySetopt) &&
                   Find(library, "curl_easy_perform", c.EasyPerform) &&
                   Find(library, "curl_easy_getinfo", c.EasyGetinfo) &&
                   Find(library, "curl_easy_strerror", c.EasyStrerror) &&
                   Find(library, "curl_slist_append", c.SlistAppend) &&
                   Find(library, "curl_slist_free_all", c.SlistFreeAll) &&
                   c.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        // The library stays open for the rest of the run, as a linked one would.
        return c;
    }();
    return curl.Loaded ? &curl : nullptr;
}

size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(const HttpTransportDesc& desc) : _desc(desc) {
    if (const CurlLibrary* curl = Curl()) _curl = curl->EasyInit();
}

CurlHttpTransport::~CurlHttpTransport() {
    if (_curl) Curl()->EasyCleanup(static_cast<CURL*>(_curl));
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
        _response = HttpResponse{0, Curl() ? "curl could not be initialised" : "libcurl could not be loaded"};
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

    const CurlLibrary& lib = *Curl();  // a handle exists, so the library was loaded
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.Headers) {
        std::string line = name;
        line.append(": ").append(value);
        headers = lib.SlistAppend(headers, line.c_str());
    }
    // curl would otherwise send "Expect: 100-continue" for larger bodies and wait for the answer.
    headers = lib.SlistAppend(headers, "Expect:");

    lib.EasyReset(curl);
    lib.EasySetopt(curl, CURLOPT_URL, request.Url.c_str());
    lib.EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.EasySetopt(curl, CURLOPT_POST, 1L);
    lib.EasySetopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
    lib.EasySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    lib.EasySetopt(curl, CURLOPT_HTTPHEADER, headers);
    lib.EasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_desc.ConnectTimeout.count()));
    lib.EasySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(_desc.RequestTimeout.count()));
    lib.EasySetopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
    lib.EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    lib.EasySetopt(curl, CURLOPT_XFERINFODATA, this);

    const CURLcode code = lib.EasyPerform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        lib.EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.Status = static_cast<int>(status);
    } else {
        // curl_easy_strerror names the kind of failure only; it never echoes the request.
        response.Error = lib.EasyStrerror(code);
    }
    lib.SlistFreeAll(headers);
    _response = std::move(response);
}

}  // namespace Engine::Analytics

#endif
