/*
 * Checks the two URL helpers against fixed text, then sends one request through a default
 * transport to a loopback port where nothing is expected to listen. The helper tests open no
 * connection. The transport test calls Begin and then Poll a single time without a loop, so the
 * failure has to be reported by that first Poll.
 */
#include "engine/analytics/HttpTransport.h"

#include <gtest/gtest.h>

using namespace Engine::Analytics;

TEST(HttpTransport, AcceptsOnlyHttpAndHttpsUrlsWithAHost) {
    struct Case {
        const char* Url;
        bool Accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/v1/events", true},
        {"HTTPS://collector.example", true},
        {"https://user:pw@collector.example/p?q=1", true},
        {"file:///etc/passwd", false},
        {"ftp://collector.example/", false},
        {"gopher://collector.example/", false},
        {"collector.example/events", false},
        {"http://", false},
        {"https:///path", false},
        {"http://:8080/", false},
        {"http://collector.example/a b", false},
        {"http://collector.example/\r\nHost: other", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCollectorUrl(c.Url), c.Accepted) << c.Url;
}

TEST(HttpTransport, OriginLeavesOutCredentialsPathAndQuery) {
    EXPECT_EQ(UrlOrigin("https://user:pw@Collector.example:8443/v1/e?token=abc#x"),
              "https://Collector.example:8443");
    // The scheme comes back in lower case, while the host above keeps its capital C.
    EXPECT_EQ(UrlOrigin("HTTP://host/path"), "http://host");
    EXPECT_EQ(UrlOrigin("file:///etc/passwd"), "(not an http URL)");
}

TEST(HttpTransport, ReportsNoAnswerWhenNothingListens) {
    std::unique_ptr<HttpTransport> transport = CreateDefaultHttpTransport({});
    ASSERT_NE(transport, nullptr);
    // Port 1 on loopback: refused at once on any machine without a service there.
    transport->Begin(HttpRequest{"http://127.0.0.1:1/", {}, "[]"});
    const std::optional<HttpResponse> response = transport->Poll();
    ASSERT_TRUE(response.has_value());
    // Status 0 stands for no HTTP answer at all; the reason is then in Error.
    EXPECT_EQ(response->Status, 0);
    EXPECT_FALSE(response->Error.empty());
    EXPECT_FALSE(response->Succeeded());
}
