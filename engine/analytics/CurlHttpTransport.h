// HTTP transport over libcurl for desktop builds. Begin performs the whole POST on the calling
// thread (the collector sink's worker), within the desc's connect and request time limits; Cancel
// from another thread aborts it within about a second. libcurl is opened when the first transport
// is made (a system without it gets a failed request with the reason, never a crash). Only http and
// https are enabled in curl itself, redirects are not followed, and curl's signal use is off so it
// is safe off the main thread.
#pragma once

#if defined(PELLOW_HAS_CURL)

#include <atomic>
#include <optional>

#include "engine/analytics/HttpTransport.h"

namespace Engine::Analytics {

class CurlHttpTransport final : public HttpTransport {
public:
    explicit CurlHttpTransport(const HttpTransportDesc& desc = {});
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    void Begin(const HttpRequest& request) override;
    std::optional<HttpResponse> Poll() override;
    void Cancel() override;

private:
    static int OnProgress(void* self, long long, long long, long long, long long);

    HttpTransportDesc _desc;
    void* _curl = nullptr;  // CURL*, kept between requests so connections can be reused
    std::atomic<bool> _cancelled{false};
    std::optional<HttpResponse> _response;
};

}  // namespace Engine::Analytics

#endif
