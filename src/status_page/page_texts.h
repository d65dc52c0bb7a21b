#pragma once
// Every text of the status page, in English: plain words where the screen, short of
// room, abbreviates.

#include <string_view>

namespace quarne::page_texts {

constexpr std::string_view Title = "QUARNE v 5.1";
constexpr std::string_view EchoesThisHour = "Echoes detected";
constexpr std::string_view HourUnit = "h";
constexpr std::string_view TodayHeading = "Today, hour by hour";
constexpr std::string_view NoCountMark = "?";
constexpr std::string_view NoCountLegend = "? : no count for that hour";
constexpr std::string_view ScreenHeading = "The station's screen";
constexpr std::string_view ScreenAlt = "The station's screen as it is now";
constexpr std::string_view HealthHeading = "Health";
constexpr std::string_view SignalLabel = "Signal";
constexpr std::string_view SignalOk = "ok";
constexpr std::string_view SignalLost = "Input signal lost !";
constexpr std::string_view LastEchoLabel = "Last echo";
constexpr std::string_view NoEchoYet = "none since the start";
constexpr std::string_view UptimeLabel = "Running for";
constexpr std::string_view SamplingLabel = "Sampling count";
constexpr std::string_view ThresholdLabel = "Threshold";
constexpr std::string_view FluxLabel = "Flux";
constexpr std::string_view ScatteringLabel = "Scattering";
constexpr std::string_view RawLabel = "Raw recording";
constexpr std::string_view RawOn = "recording";
constexpr std::string_view RawOff = "off";
constexpr std::string_view PortLabel = "Port";
constexpr std::string_view DiskLabel = "Disk space left";
constexpr std::string_view Unknown = "unknown";
constexpr std::string_view ClockLabel = "Station clock";
constexpr std::string_view LocalTime = "local time";
constexpr std::string_view UniversalTime = "UT";
constexpr std::string_view FilesHeading = "Files";
constexpr std::string_view DayFileText = "today's counts";
constexpr std::string_view MonthlyReportText = "the month's report";
constexpr std::string_view NetworkFileText = "for the network";
constexpr std::string_view NoFilesYet = "none yet";
constexpr std::string_view WaitingForFirstBlock =
    "The station has not ended its first block yet: it may be calibrating or asking for its port.";
constexpr std::string_view NotAcquiringBefore = "No block for ";
constexpr std::string_view NotAcquiringAfter = " s: the station is paused, calibrating or asking for its port.";
constexpr std::string_view RecordProblem =
    "STATION.INI needs mending: until then the station keeps its clock and uploads nothing. ";
constexpr std::string_view RefreshNote = "This page refreshes itself every 10 seconds.";

constexpr std::string_view UploadLabel = "Last upload";
constexpr std::string_view UploadSent = "sent";
constexpr std::string_view UploadFailed = "failed";
constexpr std::string_view UploadCounts = " sent, failed: ";
constexpr std::string_view EchoLogFileText = "the day's echoes";
constexpr std::string_view AllFilesText = "Every file that can be fetched";
constexpr std::string_view DaysHeading = "Past days";
constexpr std::string_view DaysJsonText = "all days as JSON";
constexpr std::string_view EchoesUnit = "echoes";
constexpr std::string_view NoDaysYet = "No day file yet.";
constexpr std::string_view MonthHeading = "The month, hour by hour";
constexpr std::string_view MonthLegend = "Each column a day, each row an hour from 00 at the top: blue for few echoes, "
                                         "red for the month's most, grey for no count.";
constexpr std::string_view MonthPictureAlt = "The month's colorgramme as the station drew it";
constexpr std::string_view LastEchoesHeading = "The day's last echoes";
constexpr std::string_view EchoTimeHeading = "Time";
constexpr std::string_view EchoPeakHeading = "Peak";
constexpr std::string_view DayTitle = "Day ";
constexpr std::string_view DayTotal = "Echoes that day: ";
constexpr std::string_view DayEchoesHeading = "Echoes of that day";
constexpr std::string_view BackToStation = "Back to the station";
constexpr std::string_view FilesIndexTitle = "The station's files";

constexpr std::string_view NotFound = "Not found\n";
constexpr std::string_view TooManyStreams = "Too many event streams open: close one and try again\n";
constexpr std::string_view MethodNotAllowed = "Only GET is served here\n";
constexpr std::string_view NoScreenYet = "No screen yet: the station has not ended a block since it was asked\n";

}  // namespace quarne::page_texts
