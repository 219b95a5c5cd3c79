// HTTP transport over the browser's fetch for the web build. Begin starts the request and returns at
// once; Poll reports the status when the promise settles. Cancel only stops waiting: the browser
// finishes or drops the request on its own.
#pragma once

#if defined(__EMSCRIPTEN__)

#include <optional>

#include "engine/analytics/HttpTransport.h"

namespace Engine::Analytics {

class FetchHttpTransport final : public HttpTransport {
public:
    void Begin(const HttpRequest& request) override;
    std::optional<HttpResponse> Poll() override;
    void Cancel() override;

private:
    int _request = 0;  // id of the running fetch; 0 when none
    bool _cancelled = false;
};

}  // namespace Engine::Analytics

#endif
