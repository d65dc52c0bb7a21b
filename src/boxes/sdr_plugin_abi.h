#pragma once
// What the station and the SDR plug-in (quarne-sdr.so: the radio's capture, the IQ
// replay and the receiver in software, with SoapySDR, liquid-dsp and VOLK) say to
// each other: one table of plain C functions, found by its one exported symbol, so
// that the program links none of those libraries. Nothing but C types crosses: no
// exception, no C++ object, no allocation freed on the other side. A change to any
// of it is a new QUARNE_SDR_PLUGIN_ABI; the program refuses a table of another.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUARNE_SDR_PLUGIN_ABI 1
#define QUARNE_SDR_PLUGIN_ENTRY "quarne_sdr_plugin"

// A feed of pulse edges the plug-in made; the program never looks inside.
typedef struct QuarneSdrFeed QuarneSdrFeed;

typedef struct {
  double band_low_hz, band_high_hz;  // the band heard, in Hz above the frequency tuned
  double floor_rate_hz;              // the pulse rate at the noise floor
} QuarneSdrChain;

enum { QUARNE_SDR_GAIN_MIDDLE = 0, QUARNE_SDR_GAIN_FIXED = 1, QUARNE_SDR_GAIN_AUTO = 2 };

typedef struct {
  const char* device_args;  // SoapySDR's device arguments; "" for the first device
  double tuned_hz, rate_hz;
  int gain_mode;  // QUARNE_SDR_GAIN_*
  double gain_db, ppm;
  QuarneSdrChain chain;
} QuarneSdrCaptureSettings;

typedef struct {
  const char* path;
  double rate_hz, freq_hz;
  int loop;
  QuarneSdrChain chain;
} QuarneIqReplaySettings;

typedef struct {
  uint32_t abi;         // QUARNE_SDR_PLUGIN_ABI of the plug-in's build
  uint32_t table_size;  // sizeof(QuarneSdrPlugin) there
  const char* version;  // the project version it was built from ("5.1")
  // Whether the libraries' own messages are shown (--verbose).
  void (*show_library_messages)(int shown);
  // A feed, or null with `reason` (a line, cut to `reason_size` with its 0) saying why.
  QuarneSdrFeed* (*open_sdr_capture)(const QuarneSdrCaptureSettings* settings, char* reason, size_t reason_size);
  QuarneSdrFeed* (*open_iq_replay)(const QuarneIqReplaySettings* settings, char* reason, size_t reason_size);
  // As PulseEdgeFeed's Start, Stop and ConsumeEdgesUntil (boxes/pulse_edge_feed.h).
  void (*start)(QuarneSdrFeed* feed);
  void (*stop)(QuarneSdrFeed* feed);
  int (*consume_edges_until)(QuarneSdrFeed* feed, uint64_t now_us, uint64_t* next_check_us, uint64_t* last_edge_us);
  void (*close)(QuarneSdrFeed* feed);
  // Prints the devices SoapySDR sees; the exit status of --list-sdr.
  int (*list_devices)(void);
} QuarneSdrPlugin;

// The plug-in's one exported symbol, QUARNE_SDR_PLUGIN_ENTRY.
const QuarneSdrPlugin* quarne_sdr_plugin(void);

#ifdef __cplusplus
}
#endif
