/*
 * Turns a server's base address into busy-state changes on a batch. The address is checked and
 * extended, one GET with a time limit is made, and the JSON reply becomes a map from session id to
 * status type, which goes to the busy-run tracker together with the current time. Each step gives
 * none on failure and ends the chain, so the tracker is not called and the batch stays as it was.
 * The loopback check belongs to the URL step alone; the fetch takes any http or https URL, so it
 * relies on being given that step's result.
 */
#include "agents/OpenCodeStatus.h"

#include "base/WallClock.h"

#include <curl/curl.h>
#include <simdjson.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace orvane {
namespace {

constexpr long requestTimeoutMilliseconds = 500;
// Lies 100 ms above curl's own timeout, so curl normally ends a slow transfer itself and this
// limit catches what overruns it.
constexpr auto longestWait = std::chrono::milliseconds(600);
constexpr std::size_t largestReply = 1048576;

struct UrlFree
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

struct EasyFree
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct MultiFree
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// A part the URL does not have makes curl_url_get fail and gives none. curl allocates the text, so
// it is copied and then released with curl_free.
std::optional<std::string> part(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string copy(text);
    curl_free(text);
    return copy;
}

bool loopbackHost(std::string host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

// curl writes the scheme in lower case whatever was given, so it is taken from the text itself.
bool loopbackScheme(const std::string& base)
{
    return base.starts_with("http:") || base.starts_with("https:");
}

// Global initialisation has to come before the other curl calls; call_once also makes a concurrent
// first caller wait until it is done.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reply
{
    std::string body;
    bool overflowed = false;
};

// curl's write callback, called once per piece of the body. The size is tested before appending,
// so the body never exceeds the limit, and a reply of exactly 1048576 bytes still passes.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    auto& reply = *static_cast<Reply*>(target);
    const size_t length = size * count;
    if (reply.body.size() + length > largestReply) {
        reply.overflowed = true;
        return 0; // ends the transfer with a write error
    }
    reply.body.append(data, length);
    return length;
}

// Runs the transfer until it ends or the wait is over, whichever comes first.
bool performWithin(CURLM* multi, std::chrono::steady_clock::time_point deadline)
{
    int running = 1;
    while (true) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            return false;
        }
        if (running == 0) {
            break;
        }
        // Cut to whole milliseconds, so less than 1 ms left counts as over. The poll may return
        // early on socket activity; the next round then performs again and measures the time anew.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
    }
    int queued = 0;
    // No transfer running means ended, not succeeded, so the result code decides. The multi handle
    // holds one transfer, so the first message is the one for it.
    const CURLMsg* message = curl_multi_info_read(multi, &queued);
    return message != nullptr && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK;
}

} // namespace

std::optional<std::string> OpenCodeStatus::statusURL(const std::string& base)
{
    initialiseCurl();
    Url url(curl_url());
    if (!url || !loopbackScheme(base) || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    // The host comes from curl's parse and not from the text: in "localhost@elsewhere" the host is
    // "elsewhere", and the user part alone would refuse it.
    const auto host = part(url.get(), CURLUPART_HOST);
    if (!host || !loopbackHost(*host) || part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD)) {
        return std::nullopt;
    }
    auto path = part(url.get(), CURLUPART_PATH).value_or("/");
    // Base paths "/api" and "/api/" both give "/api/session/status".
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += "session/status";
    if (curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    return part(url.get(), CURLUPART_URL);
}

std::optional<std::string> OpenCodeStatus::fetch(const std::string& url)
{
    initialiseCurl();
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!easy || !multi) {
        return std::nullopt;
    }
    Reply reply;
    // Redirects are not followed by default, so a 3xx reply ends here as a status other than 200
    // and the request stays on the given host.
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // The server is on this machine: a proxy from the environment must not see the request.
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    // Keeps curl from using signals for its timeouts, which would affect the whole process when
    // several threads run.
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, requestTimeoutMilliseconds);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &reply);
    curl_multi_add_handle(multi.get(), easy.get());
    const bool completed = performWithin(multi.get(), std::chrono::steady_clock::now() + longestWait);
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // The easy handle must leave the multi handle before either is freed.
    curl_multi_remove_handle(multi.get(), easy.get());
    if (!completed || reply.overflowed || status != 200) {
        return std::nullopt;
    }
    return std::move(reply.body);
}

std::optional<std::map<std::string, std::string>> OpenCodeStatus::parse(std::string_view body)
{
    simdjson::dom::parser parser;
    simdjson::dom::object reply;
    // simdjson reads past the end of its input, hence the padded copy. It may go after parsing,
    // since the DOM lives in the parser, which has to outlast the loop below.
    if (parser.parse(simdjson::padded_string(body)).get_object().get(reply) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::map<std::string, std::string> types;
    for (const auto [id, value] : reply) {
        simdjson::dom::object status;
        if (value.get_object().get(status) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        // {"type":"busy"} gives "busy", while {} and {"type":3} both give "idle". When an id is
        // repeated, the last entry wins.
        std::string_view type = "idle";
        if (status.size() > 0 && status["type"].get_string().get(type) != simdjson::SUCCESS) {
            type = "idle";
        }
        types[std::string(id)] = std::string(type);
    }
    return types;
}

void OpenCodeStatus::apply(const std::string& server, AgentBatch& batch, OpenCodeBusySince& busySince)
{
    const auto url = statusURL(server);
    if (!url) {
        return;
    }
    const auto body = fetch(*url);
    if (!body) {
        return;
    }
    // An empty map is still an answer and is applied; only a reply that cannot be read is skipped.
    if (const auto types = parse(*body)) {
        busySince.apply(*types, batch, currentTime());
    }
}

} // namespace orvane
