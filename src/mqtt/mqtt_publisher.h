#pragma once
// The station's events published to an MQTT broker, on a thread of its own: the
// station hands over each message and never waits, whether the broker is there, away,
// slow or silent. The broker's password goes to libmosquitto and nowhere else.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "station/short_text.h"
#include "station/station_event.h"
#include "station/station_record.h"

namespace quarne {

struct MqttLimits {
  std::chrono::milliseconds handshake{10'000};       // from the connection's start to the broker's answer
  std::chrono::milliseconds first_retry{1'000};      // doubled at each failure in a row ...
  std::chrono::milliseconds longest_retry{60'000};   // ... up to this
  std::chrono::milliseconds status_interval{60'000};  // the status is sent again this often
  std::chrono::milliseconds end_grace{3'000};         // what Finish gives the messages waiting
  int keepalive_seconds = 30;
  std::size_t most_waiting = 2'000;  // messages kept while the broker is away; the oldest echoes go first
};

// Topics: TOPIC/echo (QoS 0), TOPIC/hour (QoS 1), TOPIC/status (QoS 1, retained, and the
// will {"state": "offline"}).
class MqttPublisher {
 public:
  // An account without a host publishes nothing and starts no thread.
  explicit MqttPublisher(MqttAccount account, MqttLimits limits = {});
  ~MqttPublisher();  // Finish()
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // Each returns at once; after Finish they do nothing.
  void PublishEcho(const ShortText& json);
  void PublishHour(const ShortText& json);
  // Replaces any status not yet sent; sent again every status_interval, its uptime
  // grown by the time since it was given.
  void PublishStatus(const StatusEvent& status);

  // The lines for the station's log since the last call: "MQTT connected to HOST:PORT"
  // (" again" after a failure), a connection lost or refused (once until the next
  // success or another cause), messages dropped, or left at the end. Never blocks; never holds the password.
  std::vector<std::string> TakeReports();
  // Gives the messages waiting at most end_grace, disconnects, stops the thread.
  void Finish();

  // The broker as the lines name it: HOST:PORT.
  const std::string& BrokerLabel() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace quarne
