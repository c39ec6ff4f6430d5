#include "agents/OpenCodeStatus.h"

#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using testing::LoopbackServer;

const std::string busyID = "ses_d749dbeedffe7HOJoaaPnqeE4T";

// The raw reply OpenCode's server gave for "/session/status" while idle, with HTTP line ends.
std::string idleReply()
{
    const auto text = testing::readFile(ORVANE_FIXTURES "/opencode/idle.txt");
    const auto start = text.find("HTTP/1.1 200 OK", text.find("# GET /session/status "));
    const auto end = text.find("\n\n", start);
    std::string reply;
    for (const char character : text.substr(start, end - start)) {
        reply += character == '\n' ? std::string("\r\n") : std::string(1, character);
    }
    reply += "\r\n\r\n{}";
    return reply;
}

// The body the server gave while the session was busy.
std::string busyBody()
{
    const auto text = testing::readFile(ORVANE_FIXTURES "/opencode/busy.txt");
    const std::string marker = "   /session/status: ";
    const auto start = text.find(marker) + marker.size();
    return text.substr(start, text.find('\n', start) - start);
}

AgentSession openCode(const std::string& id, double updated = 100)
{
    return AgentSession {AgentSource::opencode, id, "/p", "t", updated};
}

TEST(OpenCodeStatusTest, AsksOnlyLoopbackServersWithoutCredentials)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"http://localhost:4096", "http://localhost:4096/session/status"},
        {"http://127.0.0.1:4096/", "http://127.0.0.1:4096/session/status"},
        {"https://[::1]:4096/api", "https://[::1]:4096/api/session/status"},
        {"http://localhost/api/?q=1", "http://localhost/api/session/status?q=1"},
        {"HTTP://localhost:4096", std::nullopt},
        {"http://LOCALHOST:4096", std::nullopt},
        {"http://user@localhost:4096", std::nullopt},
        {"http://:secret@localhost:4096", std::nullopt},
        {"http://user:secret@127.0.0.1", std::nullopt},
        {"http://example.com", std::nullopt},
        {"http://localhost.example.com", std::nullopt},
        {"http://127.0.0.2", std::nullopt},
        {"http://0.0.0.0:4096", std::nullopt},
        {"ftp://localhost", std::nullopt},
        {"file:///tmp/x", std::nullopt},
        {"localhost:4096", std::nullopt},
        {"http://localhost:4096/a b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [base, url] : cases) {
        EXPECT_EQ(OpenCodeStatus::statusURL(base), url) << base;
    }
}

TEST(OpenCodeStatusTest, FetchesTheBodyOfAnOkReplyOnly)
{
    LoopbackServer idle(idleReply());
    EXPECT_EQ(OpenCodeStatus::fetch(*OpenCodeStatus::statusURL(idle.base())), "{}");
    EXPECT_EQ(idle.requests(), std::vector<std::string> {"GET /session/status HTTP/1.1"});

    LoopbackServer failing(LoopbackServer::response(500, busyBody()));
    EXPECT_EQ(OpenCodeStatus::fetch(failing.base() + "/session/status"), std::nullopt);

    LoopbackServer huge(LoopbackServer::response(200, "{\"a\":\"" + std::string(1048576, 'x') + "\"}"));
    EXPECT_EQ(OpenCodeStatus::fetch(huge.base() + "/session/status"), std::nullopt);

    int closedPort = 0;
    {
        LoopbackServer gone(idleReply());
        closedPort = gone.port();
    }
    EXPECT_EQ(OpenCodeStatus::fetch("http://127.0.0.1:" + std::to_string(closedPort) + "/session/status"),
              std::nullopt);
}

TEST(OpenCodeStatusTest, GivesUpOnAServerThatNeverAnswers)
{
    LoopbackServer silent("");
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenCodeStatus::fetch(silent.base() + "/session/status"), std::nullopt);
    // A loose bound: only a hang would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_EQ(silent.requests().size(), 1u);
}

TEST(OpenCodeStatusTest, ParsesStatusTypesAndRejectsMalformedReplies)
{
    using Types = std::map<std::string, std::string>;
    EXPECT_EQ(OpenCodeStatus::parse("{}"), Types {});
    EXPECT_EQ(OpenCodeStatus::parse(busyBody()), (Types {{busyID, "busy"}}));
    EXPECT_EQ(OpenCodeStatus::parse(R"({"a":{"type":"retry","attempt":2},"b":{},"c":{"type":3},"d":{"type":"idle"}})"),
              (Types {{"a", "retry"}, {"b", "idle"}, {"c", "idle"}, {"d", "idle"}}));
    for (const std::string body :
         {"", "[]", "null", "not json", R"({"a":1})", R"({"a":{"type":"busy"},"b":null})", R"({"a":{"type":"busy"})"}) {
        EXPECT_EQ(OpenCodeStatus::parse(body), std::nullopt) << body;
    }
}

TEST(OpenCodeBusySinceTest, FixesTheStartOfEachBusyRun)
{
    AgentBatch batch;
    batch.sessions = {openCode("A"), openCode("B", 5000), AgentSession {AgentSource::claude, "A", "/c", "c", 7}};
    batch.events.push_back(AgentEvent {openCode("A"), "e1", 1990});
    batch.events.push_back(AgentEvent {openCode("A"), "e2", 2000});
    OpenCodeBusySince busySince;

    busySince.apply({{"A", "busy"}}, batch, 1000);
    EXPECT_EQ(batch.sessions[0].running, true);
    EXPECT_DOUBLE_EQ(*batch.sessions[0].started, 2000.0001); // just after its newest event
    EXPECT_EQ(batch.sessions[0].updated, 1000);
    EXPECT_EQ(batch.sessions[1].running, false);
    EXPECT_EQ(batch.sessions[1].started, std::nullopt);
    EXPECT_EQ(batch.sessions[1].updated, 5000);
    EXPECT_EQ(batch.sessions[2], (AgentSession {AgentSource::claude, "A", "/c", "c", 7}));

    // Still busy in the next pass: the start stays, while the update time follows the clock.
    AgentBatch next;
    next.sessions = {openCode("A"), openCode("B")};
    busySince.apply({{"A", "retry"}, {"B", "busy"}}, next, 3000);
    EXPECT_DOUBLE_EQ(*next.sessions[0].started, 2000.0001);
    EXPECT_EQ(next.sessions[0].updated, 3000);
    EXPECT_EQ(next.sessions[1].started, 3000);

    // Idle ends the run; busy again starts a new one.
    busySince.apply({{"B", "busy"}}, next, 3500);
    EXPECT_EQ(next.sessions[0].running, false);
    EXPECT_EQ(busySince.starts, (std::map<std::string, double> {{"B", 3000}}));
    busySince.apply({{"A", "busy"}, {"B", "busy"}}, next, 4000);
    EXPECT_EQ(next.sessions[0].started, 4000);
}

TEST(OpenCodeStatusTest, AppliesAReplyOfTheServerToTheBatch)
{
    LoopbackServer busy(LoopbackServer::response(200, busyBody()));
    AgentBatch batch;
    batch.sessions = {openCode(busyID), openCode("ses_other")};
    OpenCodeBusySince busySince;

    const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    OpenCodeStatus::apply(busy.base(), batch, busySince);
    EXPECT_EQ(batch.sessions[0].running, true);
    ASSERT_TRUE(batch.sessions[0].started.has_value());
    EXPECT_GE(*batch.sessions[0].started, before);
    EXPECT_EQ(batch.sessions[1].running, false);

    // Unusable servers and replies change nothing.
    LoopbackServer failing(LoopbackServer::response(500, busyBody()));
    LoopbackServer malformed(LoopbackServer::response(200, "{\"" + busyID + "\":\"busy\"}"));
    AgentBatch untouched;
    untouched.sessions = {openCode(busyID)};
    const auto original = untouched;
    for (const auto& server :
         {failing.base(), malformed.base(), "http://localhost:" + std::to_string(busy.port()) + "@x",
          "HTTP://127.0.0.1:" + std::to_string(busy.port())}) {
        OpenCodeStatus::apply(server, untouched, busySince);
        EXPECT_EQ(untouched, original) << server;
    }
    EXPECT_EQ(busy.requests().size(), 1u);
}

} // namespace
} // namespace orvane
