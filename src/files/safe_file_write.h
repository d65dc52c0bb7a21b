#pragma once
// Every file the station rewrites whole goes through here, so that a power cut or a
// crash in the middle of a write leaves the old file or the new one, never a part.

#include <string>
#include <string_view>

namespace quarne {

// `name` (in the current folder) holds `bytes` afterwards. They are written to a
// temporary file beside it, flushed to disk, renamed over the old file, and the
// folder is flushed. The new file keeps the permission bits of the file it replaces;
// a file that did not exist gets those of any new file (0666 less the umask). A
// temporary file a killed run left under the same name is overwritten, or removed
// first when it may not be written. A failure stops the program with the run-time
// error that fits, naming `name`; the old file is then untouched and the temporary
// file removed, except that a failed flush of the folder comes after the rename and
// leaves the new file in place. The calls go through FileCalls (file_system_calls.h).
void ReplaceFile(std::string_view name, std::string_view bytes);

struct FileWriteOutcome {
  bool written = false;
  int error_number = 0;  // errno of the call that failed; 0 when written
  std::string message;   // "NAME: cause"; empty when written
};
// ReplaceFile for the files the station can do without: the same steps, with a
// failure handed back instead of stopping the program.
FileWriteOutcome ReplaceFileReporting(std::string_view name, std::string_view bytes);

// The temporary file ReplaceFile writes for `name`.
std::string TemporaryNameFor(std::string_view name);

// Deletes, from the current folder, the temporary files that a run killed in the
// middle of a rewrite left behind: those of QNC.CFG, "sauve" and "horloge", of the
// day files, their backups, the echo logs and their backups, and the monthly reports
// by their exact patterns (DDMMYYYY.sta.tmp, DDMMYYYY.$$$.tmp, DDMMYYYY.csv.tmp,
// DDMMYYYY.$$$.csv.tmp, RMOBMMYY.txt.tmp), and of the network's files
// (OBSERVER_MMYYYYrmob.TXT.tmp, OBSERVER_MMYYYYrmob.png.tmp, OBSERVER_MMYYYY.jpg.tmp).
// Nothing else is touched, and a temporary that cannot be removed is left (the next
// rewrite overwrites it).
// Meant for start-up, before the first file is read; gives how many it removed.
int RemoveStaleTemporaries();

}  // namespace quarne
