// The desktop's notification service, present: a private session bus (dbus-daemon) with a
// small notification server of the test's own on it. Due reminders reach the server with their
// title and text; the ones still to come do not.
#include "engine/platform/DataDirectory.h"
#include "engine/platform/DesktopNotifier.h"
#include "engine/platform/LocalNotifications.h"
#include "tests/engine/platform/TempDir.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// SetUp skips the test when this path is not executable, and the forked child then executes the
// same path.
constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

// A notification server: owns org.freedesktop.Notifications and records each Notify call.
class FakeServer {
public:
    // Opens a connection of its own and registers it with the bus, which has to happen before a
    // name can be requested. With DO_NOT_QUEUE the request fails at once if the name is taken, so
    // owned_ is true only for the real owner. The thread starts last, and only then, so the tests
    // check Owned() first.
    explicit FakeServer(const std::string& address) {
        DBusError e;
        dbus_error_init(&e);
        c_ = dbus_connection_open_private(address.c_str(), &e);
        if (c_ && dbus_bus_register(c_, &e))
            owned_ = dbus_bus_request_name(c_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) ==
                     DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        dbus_error_free(&e);
        if (owned_) thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: Serve uses c_ until its loop ends, so the thread is joined before the
    // connection is closed. libdbus wants a private connection closed before its last reference is
    // dropped.
    ~FakeServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (c_) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
        }
    }
    bool Owned() const { return owned_; }
    // Returns a copy made under the lock, because the serving thread may be appending at that
    // moment.
    std::vector<std::pair<std::string, std::string>> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    // Runs on thread_ until the destructor sets stop_.
    void Serve() {
        dbus_uint32_t id = 0;
        while (!stop_) {
            // Waits at most 50 ms for traffic, so stop_ is noticed soon even on a silent bus.
            dbus_connection_read_write(c_, 50);
            // One read may bring in several messages, so the queue is drained. Each popped message
            // is ours to unreference.
            while (DBusMessage* m = dbus_connection_pop_message(c_)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                    dbus_uint32_t replaces = 0;
                    DBusError e;
                    dbus_error_init(&e);
                    // Only the first five arguments of Notify are read. The strings belong to the
                    // message, so they are copied into received_ before it is unreferenced.
                    if (dbus_message_get_args(m, &e, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32, &replaces, DBUS_TYPE_STRING,
                                              &icon, DBUS_TYPE_STRING, &summary, DBUS_TYPE_STRING, &body, DBUS_TYPE_INVALID)) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        received_.emplace_back(summary, body);
                    }
                    dbus_error_free(&e);
                    DBusMessage* reply = dbus_message_new_method_return(m);
                    // Counting before the reply makes the first id 1; the notification protocol
                    // does not allow 0.
                    ++id;
                    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                    dbus_connection_send(c_, reply, nullptr);
                    // Sends the reply out now rather than at the next turn of the loop.
                    dbus_connection_flush(c_);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
    }
    DBusConnection* c_ = nullptr;
    bool owned_ = false;
    // Atomic because the test's thread sets it while Serve reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> received_;
};

// Gives each test its own bus daemon, socket and data directory, with the session bus variable
// pointing at that daemon.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kDaemon, X_OK) != 0) GTEST_SKIP() << kDaemon << " is not installed";
        address_ = "unix:path=" + (dir.path() / "bus").string();
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        daemon_ = ::fork();
        ASSERT_GE(daemon_, 0);
        if (daemon_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(kDaemon, kDaemon, "--session", "--nofork", "--nopidfile", "--print-address=1",
                    ("--address=" + address_).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // The daemon prints its address once it listens.
        char buffer[512] = {};
        // Blocks until the address arrives. The parent has closed its write end, so if the child
        // fails to execute the daemon the pipe ends and n is 0.
        const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
        ::close(out[0]);
        ASSERT_GT(n, 0) << "dbus-daemon did not start";
        // The value is copied before setenv replaces it; hadOld_ tells a variable that was empty
        // from one that was not set.
        old_ = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
        hadOld_ = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        vx::DataDirectory::SetCurrentRoot(dir.path() / "data");
    }
    void TearDown() override {
        // The check matters because daemon_ is still -1 after a skip, and kill with -1 would
        // signal every process it may. Waiting then reaps the child.
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
        if (hadOld_) ::setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
        else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    }
    vx::test::TempDir dir;
    std::string address_;
    pid_t daemon_ = -1;
    std::string old_;
    bool hadOld_ = false;
};

// The bus runs here but no FakeServer owns the name, so both calls have to answer false.
TEST_F(DesktopNotifierTest, ABusWithoutTheServiceShowsNothing) {
    EXPECT_FALSE(vx::DesktopNotificationsAvailable());
    EXPECT_FALSE(vx::ShowDesktopNotification("Vexilla", "t", "x"));
}

TEST_F(DesktopNotifierTest, DueRemindersReachTheDesktopsService) {
    FakeServer server(address_);
    ASSERT_TRUE(server.Owned());
    EXPECT_TRUE(vx::DesktopNotificationsAvailable());

    using vx::LocalNotifications;
    ASSERT_TRUE(LocalNotifications::RegisterChannel({"channel_id", "Default Channel", "Generic notifications", 3}));
    // Fire times 100, 200 and 900 against a delivery at 500: the first two are due, the third
    // stays.
    ASSERT_TRUE(LocalNotifications::Send({"channel_id", "Our only Caesar", "Are you ready?", 100}));
    ASSERT_TRUE(LocalNotifications::Send({"channel_id", "Stressful day?", "Don't worry", 200}));
    ASSERT_TRUE(LocalNotifications::Send({"channel_id", "Tomorrow", "not yet", 900}));
    int shown = 0;
    ASSERT_TRUE(LocalNotifications::DeliverDue(500, &shown));
    EXPECT_EQ(shown, 2);
    // Compares order as well as content: the server records calls as they arrive.
    EXPECT_EQ(server.Received(), (std::vector<std::pair<std::string, std::string>>{
                                     {"Our only Caesar", "Are you ready?"}, {"Stressful day?", "Don't worry"}}));
    std::vector<vx::ScheduledNotification> left;
    ASSERT_TRUE(LocalNotifications::Scheduled(left));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].title, "Tomorrow");
}

}  // namespace
