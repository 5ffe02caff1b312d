// The request set-up the fetch server and the updater share.
#include "common/curl/CurlEasy.h"
#include "tests/server/fetch/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets (or, with nullptr, clears) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

TEST(CurlEasy, LoopbackIsNeverAskedOfAProxyWhateverTheEnvironmentExcepts) {
    struct Case {
        const char* lower;
        const char* upper;
        QByteArray expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "localhost,127.0.0.1,::1"},
        {"", nullptr, "localhost,127.0.0.1,::1"},
        {"example.com", nullptr, "example.com,localhost,127.0.0.1,::1"},
        {nullptr, "example.org", "example.org,localhost,127.0.0.1,::1"},
        {"example.com", "example.org", "example.com,localhost,127.0.0.1,::1"},
        {"*", nullptr, "*"},
        {" * ", nullptr, " * "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lower ? c.lower : "(unset)") + " / " +
                     (c.upper ? c.upper : "(unset)"));
        ScopedEnv lower("no_proxy", c.lower);
        ScopedEnv upper("NO_PROXY", c.upper);
        EXPECT_EQ(NoProxyList(), c.expected);
    }
}

// The shared options on a real transfer: a proxy named by the environment is passed by for
// loopback, redirects are followed up to ten, and a redirect to a protocol not allowed ends it.
TEST(CurlEasy, PreparedGetFollowsRedirectsWithinBoundsAndBypassesTheProxyForLoopback) {
    LoopbackServer server;
    server.Http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("page", "text/html");
    });
    server.Http().Get(
        R"(/hop/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1]);
            response.set_redirect(left == 0 ? "/page" : "/hop/" + std::to_string(left - 1));
        });
    server.Http().Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("ftp://127.0.0.1/file");
    });
    server.Start();
    // Nothing listens there: a transfer that went through it would fail.
    ScopedEnv proxy("http_proxy", "http://127.0.0.1:9");
    ScopedEnv noProxy("no_proxy", nullptr);
    ScopedEnv noProxyUpper("NO_PROXY", nullptr);

    struct Case {
        const char* path;
        CURLcode result;
        const char* body;
    };
    const Case cases[] = {
        {"/page", CURLE_OK, "page"},
        {"/hop/9", CURLE_OK, "page"}, // ten redirects
        {"/hop/10", CURLE_TOO_MANY_REDIRECTS, ""},
        {"/elsewhere", CURLE_UNSUPPORTED_PROTOCOL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CurlEasy easy;
        ASSERT_TRUE(easy);
        ASSERT_TRUE(easy.AddHeader("Accept: */*"));
        easy.PrepareGet(server.Url(QString::fromLatin1(c.path)).toUtf8(), "http", 10000, 10000);
        std::string body;
        curl_easy_setopt(easy.Get(), CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(easy.Get(), CURLOPT_WRITEDATA, &body);
        EXPECT_EQ(curl_easy_perform(easy.Get()), c.result);
        EXPECT_EQ(body, c.body);
    }
}

} // namespace
