#include "audio/server/realtime_kit.h"

#include <dbus/dbus.h>

#include <new>

#include "audio/loaded_library.h"

namespace audio::detail {

namespace {

constexpr const char* LibraryName = "libdbus-1.so.3";
constexpr const char* Service = "org.freedesktop.RealtimeKit1";
constexpr const char* ObjectPath = "/org/freedesktop/RealtimeKit1";
constexpr const char* Interface = "org.freedesktop.RealtimeKit1";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";

}  // namespace

// The calls of libdbus that the client makes, found in the library at run time.
struct DbusLibrary {
// clang-format off
#define DEDALE_DBUS_CALLS(X) \
  X(dbus_error_init) \
  X(dbus_error_free) \
  X(dbus_bus_get_private) \
  X(dbus_connection_set_exit_on_disconnect) \
  X(dbus_connection_close) \
  X(dbus_connection_unref) \
  X(dbus_connection_send_with_reply_and_block) \
  X(dbus_message_new_method_call) \
  X(dbus_message_append_args) \
  X(dbus_message_unref) \
  X(dbus_message_iter_init) \
  X(dbus_message_iter_get_arg_type) \
  X(dbus_message_iter_recurse) \
  X(dbus_message_iter_get_basic)
  // clang-format on
  DEDALE_LIBRARY_CALLS(DEDALE_DBUS_CALLS, LibraryName)
};

struct RealtimeKitConnection {
  DbusLibrary dbus;
  DBusConnection* bus = nullptr;
  int timeoutMs = 0;
  int maxRealtimePriority = 0;
  std::int64_t rtTimeMaxMicroseconds = 0;
  int minNiceLevel = 0;

  ~RealtimeKitConnection() {
    if (bus != nullptr) {
      dbus.dbus_connection_close(bus);
      dbus.dbus_connection_unref(bus);
    }
  }

  // Sends `call` (taken) and waits for its answer: the reply, or nullptr on an error or none.
  DBusMessage* send(DBusMessage* call) {
    if (call == nullptr) return nullptr;
    DBusError error;
    dbus.dbus_error_init(&error);
    DBusMessage* reply =
        dbus.dbus_connection_send_with_reply_and_block(bus, call, timeoutMs, &error);
    dbus.dbus_message_unref(call);
    dbus.dbus_error_free(&error);
    return reply;
  }

  // One of RealtimeKit's properties, an integer of the D-Bus type `type` (int32 or int64).
  bool property(const char* name, int type, std::int64_t& value) {
    DBusMessage* call =
        dbus.dbus_message_new_method_call(Service, ObjectPath, PropertiesInterface, "Get");
    if (call == nullptr) return false;
    if (!dbus.dbus_message_append_args(call, DBUS_TYPE_STRING, &Interface, DBUS_TYPE_STRING, &name,
                                       DBUS_TYPE_INVALID)) {
      dbus.dbus_message_unref(call);
      return false;
    }
    DBusMessage* reply = send(call);
    if (reply == nullptr) return false;
    DBusMessageIter top;
    DBusMessageIter variant;
    bool found = dbus.dbus_message_iter_init(reply, &top) &&
                 dbus.dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_VARIANT;
    if (found) {
      dbus.dbus_message_iter_recurse(&top, &variant);
      found = dbus.dbus_message_iter_get_arg_type(&variant) == type;
    }
    if (found && type == DBUS_TYPE_INT32) {
      dbus_int32_t got = 0;
      dbus.dbus_message_iter_get_basic(&variant, &got);
      value = got;
    } else if (found) {
      dbus_int64_t got = 0;
      dbus.dbus_message_iter_get_basic(&variant, &got);
      value = got;
    }
    dbus.dbus_message_unref(reply);
    return found;
  }

  // Calls `method` for thread `tid` with one more argument, of the D-Bus type `type`.
  bool askForThread(const char* method, pid_t tid, int type, const void* argument) {
    DBusMessage* call = dbus.dbus_message_new_method_call(Service, ObjectPath, Interface, method);
    if (call == nullptr) return false;
    const dbus_uint64_t thread = static_cast<dbus_uint64_t>(tid);
    if (!dbus.dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, type, argument,
                                       DBUS_TYPE_INVALID)) {
      dbus.dbus_message_unref(call);
      return false;
    }
    // A refusal comes back as an error, which send() reads as no reply.
    DBusMessage* reply = send(call);
    if (reply == nullptr) return false;
    dbus.dbus_message_unref(reply);
    return true;
  }

  bool connect(int timeout) {
    timeoutMs = timeout;
    if (!dbus.load()) return false;
    DBusError error;
    dbus.dbus_error_init(&error);
    // A private connection, so that nothing else of the process shares or closes it.
    bus = dbus.dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    dbus.dbus_error_free(&error);
    if (bus == nullptr) return false;
    // libdbus ends the process when the bus goes away, unless told not to.
    dbus.dbus_connection_set_exit_on_disconnect(bus, false);
    // A RealtimeKit that does not say what it grants is not asked.
    std::int64_t priority = 0;
    std::int64_t nice = 0;
    if (!property("MaxRealtimePriority", DBUS_TYPE_INT32, priority) ||
        !property("RTTimeUSecMax", DBUS_TYPE_INT64, rtTimeMaxMicroseconds) ||
        !property("MinNiceLevel", DBUS_TYPE_INT32, nice)) {
      return false;
    }
    maxRealtimePriority = static_cast<int>(priority);
    minNiceLevel = static_cast<int>(nice);
    return rtTimeMaxMicroseconds > 0;
  }
};

RealtimeKit::RealtimeKit() = default;
RealtimeKit::~RealtimeKit() = default;

bool RealtimeKit::connect(int timeoutMs) {
  connection_.reset();
  std::unique_ptr<RealtimeKitConnection> connection(new (std::nothrow) RealtimeKitConnection);
  if (connection == nullptr || !connection->connect(timeoutMs)) return false;
  connection_ = std::move(connection);
  return true;
}

bool RealtimeKit::connected() const { return connection_ != nullptr; }

int RealtimeKit::maxRealtimePriority() const {
  return connection_ != nullptr ? connection_->maxRealtimePriority : 0;
}

std::int64_t RealtimeKit::rtTimeMaxMicroseconds() const {
  return connection_ != nullptr ? connection_->rtTimeMaxMicroseconds : 0;
}

int RealtimeKit::minNiceLevel() const {
  return connection_ != nullptr ? connection_->minNiceLevel : 0;
}

bool RealtimeKit::makeThreadRealtime(pid_t tid, int priority) {
  if (connection_ == nullptr) return false;
  const dbus_uint32_t value = static_cast<dbus_uint32_t>(priority);
  return connection_->askForThread("MakeThreadRealtime", tid, DBUS_TYPE_UINT32, &value);
}

bool RealtimeKit::makeThreadHighPriority(pid_t tid, int nice) {
  if (connection_ == nullptr) return false;
  const dbus_int32_t value = nice;
  return connection_->askForThread("MakeThreadHighPriority", tid, DBUS_TYPE_INT32, &value);
}

}  // namespace audio::detail
