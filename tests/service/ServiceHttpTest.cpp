// The service's HTTP side as any client sees it: caching headers and 304,
// gzip, the limits on request lines and bodies, unknown paths and other
// methods, a silent client, and a database that changes under a running
// server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ServiceProcess.h"

namespace {

using servicetest::admin;
using servicetest::demoBanner;
using servicetest::readFile;
using servicetest::ServiceProcess;

// Runs a real server over a database with two notices and talks to it through a plain HTTP client.
// SetUp gives the tests their fixed points: id 1 is the PNG, id 2 the JPEG titled 钢琴, and the test
// bodies use these numbers directly. There is no TearDown: the members are destroyed in reverse
// order, so the client goes before the server it is connected to.
class ServiceHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        db = servicetest::scratchDir(std::string("http-") + info->name()) + "notices.db";
        // The order matters, as it gives the PNG id 1 and the JPEG id 2. A failed command ends the
        // setup here, since the checks below would mean nothing without both.
        ASSERT_EQ(admin(db, {"add-notice", "--title", "新歌", "--link", "https://viduv.example/a", "--button", "去看看",
                             "--banner", demoBanner("banner_new_song.png")})
                      .status,
                  0);
        ASSERT_EQ(admin(db, {"add-notice", "--title", "钢琴", "--link", "https://viduv.example/b", "--button", "看看",
                             "--banner", demoBanner("banner_light_piano.jpg")})
                      .status,
                  0);
        server = std::make_unique<ServiceProcess>(db);
        ASSERT_TRUE(server->running()) << server->output();
        // The port is chosen when the server starts, so the client can only be made after it is
        // known to run.
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        // Bounds the wait, so a server that stops answering fails the test instead of hanging it.
        client->set_read_timeout(std::chrono::seconds(10));
    }

    std::string db;
    std::unique_ptr<ServiceProcess> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServiceHttpTest, EveryReplyCarriesCachingHeadersAndARepeatWithItsTagGets304) {
    // One target for each kind of reply: configuration, notices, a banner and the device page.
    const char* const targets[] = {"/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2&os=Android", "/ad/popup",
                                   "/attachment?id=1", "/device/piano"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const auto first = client->Get(target);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 200);
        EXPECT_NE(first->get_header_value("Cache-Control").find("max-age="), std::string::npos);
        const std::string tag = first->get_header_value("ETag");
        // 32 hex digits and two quotes make 34 characters. ASSERT, because the requests below send
        // this tag back.
        ASSERT_EQ(tag.size(), 34u) << tag;  // a quoted MD5

        const auto repeat = client->Get(target, {{"If-None-Match", tag}});
        ASSERT_TRUE(repeat);
        EXPECT_EQ(repeat->status, 304);
        EXPECT_TRUE(repeat->body.empty());
        // The 304 repeats the tag, so a cache can tell which stored copy was confirmed.
        EXPECT_EQ(repeat->get_header_value("ETag"), tag);
        // The header may hold a list, and a W/ prefix marks a weak tag. If-None-Match compares
        // weakly, so the second entry still matches although the first does not.
        const auto listed = client->Get(target, {{"If-None-Match", "\"other\", W/" + tag}});
        EXPECT_EQ(listed->status, 304);
        // A tag that does not match must bring the whole reply again, not an empty one.
        const auto stale = client->Get(target, {{"If-None-Match", "\"0123\""}});
        EXPECT_EQ(stale->status, 200);
        EXPECT_EQ(stale->body, first->body);

        // HEAD has to answer with the same tag as GET, so a client can check for a change without
        // fetching the body.
        const auto head = client->Head(target);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        EXPECT_EQ(head->get_header_value("ETag"), tag);
    }
}

TEST_F(ServiceHttpTest, BannersComeAsStoredWithTheirTypeAndUnknownIdsAre404) {
    const auto png = client->Get("/attachment?id=1");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // The bytes are those of the original file: the picture is not encoded again on its way
    // through the database.
    EXPECT_EQ(png->body, readFile(demoBanner("banner_new_song.png")));
    const auto jpeg = client->Get("/attachment?id=2");
    EXPECT_EQ(jpeg->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(jpeg->body, readFile(demoBanner("banner_light_piano.jpg")));
    // Besides ids that do not exist, the list holds input that a lenient number parser would read
    // as 1: "1 OR 1=1" once decoded, "1=1", and an id given twice. The last value has 20 digits
    // and does not fit in 64 bits, so it must not wrap round to some valid id.
    for (const char* target : {"/attachment?id=3", "/attachment?id=0", "/attachment", "/attachment?id=1%20OR%201=1",
                               "/attachment?id=1=1", "/attachment?id=1&id=2", "/attachment?id=-1", "/attachment?id=99999999999999999999"}) {
        const auto missing = client->Get(target);
        // A failed connection gives an empty result, which must not be dereferenced below.
        ASSERT_TRUE(missing) << target;
        EXPECT_EQ(missing->status, 404) << target;
    }
}

TEST_F(ServiceHttpTest, TextRepliesAreGzippedWhenTheClientAsks) {
    for (const char* target : {"/ad/popup", "/device/piano"}) {
        SCOPED_TRACE(target);
        const auto plain = client->Get(target);
        // A second client, so the settings for the packed request do not affect the plain one.
        httplib::Client zipped("127.0.0.1", server->port());
        // The client unpacks the body itself, so it can be compared with the plain one, while the
        // Content-Encoding header still shows that it travelled packed.
        zipped.set_decompress(true);
        const auto packed = zipped.Get(target, {{"Accept-Encoding", "gzip"}});
        ASSERT_TRUE(plain && packed);
        EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
        EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
        EXPECT_EQ(packed->body, plain->body);
        // Tells caches in between to keep the packed and the plain form apart, so a client that
        // cannot unpack is not given the gzip copy.
        EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    }
}

TEST_F(ServiceHttpTest, LongLinesBigBodiesUnknownPathsAndOtherMethodsAreRefused) {
    EXPECT_EQ(client->Get("/nothing/here")->status, 404);
    // Paths must match exactly; a trailing slash makes a different, unknown path.
    EXPECT_EQ(client->Get("/ad/popup/")->status, 404);
    // The 9000 characters of padding push the request line over the server's limit; the parameter
    // itself has no other purpose.
    EXPECT_EQ(client->Get(("/ad/popup?pad=" + std::string(9000, 'a')).c_str())->status, 414);

    const auto post = client->Post("/ad/popup", "{}", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    // A 405 has to name the methods that the path does accept.
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
    EXPECT_EQ(client->Put("/sys/config", "x", "text/plain")->status, 405);
    EXPECT_EQ(client->Delete("/attachment?id=1")->status, 405);
    // The path is judged before the method: the same POST that gets 405 on a known path gets 404
    // here.
    EXPECT_EQ(client->Post("/elsewhere", "x", "text/plain")->status, 404);
    EXPECT_EQ(client->Get("/attachment?id=1")->status, 200);  // nothing was deleted

    const std::string big(64 * 1024, 'x');
    // A small POST to this path got 405 above, so a 413 shows that the body's size is judged ahead
    // of the method.
    EXPECT_EQ(client->Post("/ad/popup", big, "text/plain")->status, 413);
    // Get() takes no body, so this request is put together by hand, to show that the limit also
    // holds for a method that is otherwise allowed.
    httplib::Client getWithBody("127.0.0.1", server->port());
    httplib::Request request;
    request.method = "GET";
    request.path = "/ad/popup";
    request.body = big;
    request.set_header("Content-Type", "text/plain");
    const auto refused = getWithBody.send(request);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
}

TEST_F(ServiceHttpTest, ASilentClientHoldsNoOneUpAndIsCutOffAfterTheTimeOut) {
    // Connections that send half a request and then nothing.
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The blank line that ends the headers is missing, so the server has to keep waiting for
        // more. The length sent is sizeof half - 1, which leaves out the terminating zero byte.
        const char half[] = "GET /ad/popup HTTP/1.1\r\nHost: x\r\n";
        ASSERT_EQ(send(fd, half, sizeof half - 1, 0), static_cast<ssize_t>(sizeof half - 1));
        silent.push_back(fd);
    }
    // All eight silent connections are open at this point, so if they tied up the server these
    // requests would stall and run into the client's time-out.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(client->Get("/ad/popup")->status, 200);

    // The server hangs up on them once the read time-out (5 s) has passed.
    timeval wait{15, 0};
    for (const int fd : silent) {
        // Keeps recv from blocking for ever: after 15 s it returns -1, while a connection closed
        // by the server gives 0. The check on `got` tells the two apart.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // Measured afresh for each connection. The first wait covers most of the 5 s; the others
        // were opened at nearly the same time and should end soon after. The limit of 12 s leaves
        // room for a slow machine and stays below the 15 s above.
        const auto start = std::chrono::steady_clock::now();
        std::string answer;
        char chunk[512];
        ssize_t got = 0;
        while ((got = recv(fd, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, static_cast<size_t>(got));
        EXPECT_EQ(got, 0) << "not closed";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
        // At most an error reply; never the notices for half a request.
        EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
        // Reached also when the checks above fail, as they are EXPECTs, so the descriptor does not
        // stay open.
        close(fd);
    }
}

TEST_F(ServiceHttpTest, TheServerReadsTheDatabaseAnewSoTwoServersShareOneAndSeeEveryChange) {
    // Both behind one public address, as two servers behind one name are.
    server = std::make_unique<ServiceProcess>(db, std::vector<std::string>{"--public-base", "https://viduv.example"});
    ServiceProcess second(db, {"--public-base", "https://viduv.example"});
    ASSERT_TRUE(server->running() && second.running()) << second.output();
    // The client from SetUp still points to the port of the server just replaced.
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    httplib::Client other("127.0.0.1", second.port());
    const auto before = client->Get("/ad/popup");
    EXPECT_EQ(other.Get("/ad/popup")->get_header_value("ETag"), before->get_header_value("ETag"));

    ASSERT_EQ(admin(db, {"remove-notice", "2"}).status, 0);
    // The details are empty but given, which is accepted; leaving the option out altogether would
    // be refused.
    ASSERT_EQ(admin(db, {"publish-update", "--bid", "com.cindraval.viduv", "--os", "Android", "--version", "1.3",
                         "--title", "新版本", "--details", "", "--link", "https://viduv.example/get"})
                  .status,
              0);
    // Neither server is restarted after the two commands, so both must read the changes from the
    // database.
    for (httplib::Client* c : {client.get(), &other}) {
        const auto after = c->Get("/ad/popup");
        EXPECT_NE(after->get_header_value("ETag"), before->get_header_value("ETag"));
        EXPECT_EQ(after->body.find("\"钢琴\""), std::string::npos) << after->body;
        // Removing notice 2 takes its banner along, so its address stops working on both servers
        // at once.
        EXPECT_EQ(c->Get("/attachment?id=2")->status, 404);
        // The request names version 1.2, which is older than the 1.3 just published, so the reply
        // has to offer it.
        EXPECT_NE(c->Get("/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2&os=Android")->body.find("\"bvrs\":\"1.3\""),
                  std::string::npos);
    }
}

TEST_F(ServiceHttpTest, APortInUseIsAnErrorAndSigtermStopsCleanly) {
    // Asks for the very port the fixture's server holds, so the second process has to report the
    // failure and exit by itself for runService() to return a status.
    const auto second = servicetest::runService(
        {"serve", "--listen", "127.0.0.1:" + std::to_string(server->port()), "--db", db});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(server->port())), std::string::npos)
        << second.err;
    // The failed second start must not disturb the server that already has the port.
    EXPECT_EQ(client->Get("/ad/popup")->status, 200);
    // Checked before the output, as the closing line is only written while the process is
    // stopping.
    EXPECT_EQ(server->stop(), 0);
    EXPECT_NE(server->output().find("viduv-service: stopped"), std::string::npos);
}

}  // namespace
