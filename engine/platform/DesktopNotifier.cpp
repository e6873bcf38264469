#include "engine/platform/DesktopNotifier.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace vx {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kTimeoutMs = 1000;

// The session bus's address: $DBUS_SESSION_BUS_ADDRESS, else the user's bus socket under
// $XDG_RUNTIME_DIR. Empty when neither is there: libdbus would otherwise try to launch a bus.
std::string SessionAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        const std::string socket = std::string(dir) + "/bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
    }
    return {};
}

// A private connection to the session bus, registered; null without one.
DBusConnection* Connect() {
    const std::string address = SessionAddress();
    if (address.empty()) return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
    if (c == nullptr) {
        dbus_error_free(&error);
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    if (!dbus_bus_register(c, &error)) {
        dbus_error_free(&error);
        dbus_connection_close(c);
        dbus_connection_unref(c);
        return nullptr;
    }
    return c;
}

void Disconnect(DBusConnection* c) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
}

bool HasService(DBusConnection* c) {
    DBusError error;
    dbus_error_init(&error);
    const bool owned = dbus_bus_name_has_owner(c, kService, &error);
    dbus_error_free(&error);
    return owned;
}

}  // namespace

bool DesktopNotificationsAvailable() {
    DBusConnection* c = Connect();
    if (c == nullptr) return false;
    const bool available = HasService(c);
    Disconnect(c);
    return available;
}

bool ShowDesktopNotification(const std::string& appName, const std::string& title, const std::string& text) {
    DBusConnection* c = Connect();
    if (c == nullptr) return false;
    bool shown = false;
    if (HasService(c)) {
        DBusMessage* m = dbus_message_new_method_call(kService, kPath, kService, "Notify");
        if (m != nullptr) {
            // Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as,
            //        hints a{sv}, expire_timeout i)
            const char* app = appName.c_str();
            const char* icon = "";
            const char* summary = title.c_str();
            const char* body = text.c_str();
            dbus_uint32_t replaces = 0;
            dbus_int32_t expire = -1;
            DBusMessageIter args, actions, hints;
            dbus_message_iter_init_append(m, &args);
            bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
            ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
                 dbus_message_iter_close_container(&args, &actions);
            ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                 dbus_message_iter_close_container(&args, &hints);
            ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
            if (ok) {
                DBusError error;
                dbus_error_init(&error);
                DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, m, kTimeoutMs, &error);
                if (reply != nullptr) {
                    shown = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
                    dbus_message_unref(reply);
                }
                dbus_error_free(&error);
            }
            dbus_message_unref(m);
        }
    }
    Disconnect(c);
    return shown;
}

}  // namespace vx
