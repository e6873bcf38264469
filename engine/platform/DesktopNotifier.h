#pragma once
// DesktopNotifier: shows a notification through the desktop session's notification service
// (org.freedesktop.Notifications on the session D-Bus). No session bus, no service or a
// service that does not answer within a second all answer false and are not errors.

#include <string>

namespace vx {

// True when the session bus has a notification service now. Never starts a bus.
bool DesktopNotificationsAvailable();
// Shows one notification; true when the service took it.
bool ShowDesktopNotification(const std::string& appName, const std::string& title, const std::string& text);

}  // namespace vx
