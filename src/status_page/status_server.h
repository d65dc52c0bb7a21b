#pragma once
// The status page: a small HTTP server on its own thread that shows what the station
// publishes on its SnapshotBoard.

namespace quarne {}
