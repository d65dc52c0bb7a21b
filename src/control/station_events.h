#pragma once
// The station's events (station/station_event.h) for the outputs beside it: the MQTT
// broker that STATION.INI names, and the status page's event stream. An echo output
// makes them from each block's result; the lifecycle says what the station is doing.
// Loop thread only; nothing here waits for the broker or a reader.

#include <memory>

#include "station/station_event.h"
#include "station/station_record.h"
#include "station/station_snapshot.h"
#include "control/station_state.h"

namespace quarne {

// At start, once the record is read: with an MQTT account (in `record`, which may be
// null), the publisher's thread; the events' output joins the echo outputs.
void StartStationEvents(const StationRecord* record);
// The page's event stream reads what is pushed on `board` from now on.
void StreamEventsOn(std::shared_ptr<SnapshotBoard> board);
// The station starts doing `activity`: a status event when that is news.
void NoteActivity(const StationState& state, StationActivity activity);
// What the MQTT thread has to say since the last call, on standard error and in the
// trace. Never waits.
void PassOnMqttReports();
// At the end: the "stopped" status, then the messages waiting get a few seconds.
void FinishStationEvents(const StationState& state);

}  // namespace quarne
