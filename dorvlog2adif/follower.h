// The live side of the station log: each contact line DORV777 appends to DORV.LOG
// becomes an ADIF record, with the rig's frequency at that moment when a rig is named,
// appended to an ADIF file and sent to the station's logger over UDP.
//
// Nothing written to DORV.LOG is lost on the way. How far the log has been taken is
// kept in a position file beside the ADIF file (FILE.pos, the byte offset of the first
// line not yet in FILE), moved on only once a record is in FILE; a record that cannot be
// written (a full disk) waits, with the frequency it was given, and is tried again. A rig
// or logger that does not answer costs the record its frequency or the datagram, with a
// line on standard error saying why; the record still goes to FILE. Lines already in
// the log when following starts (from the kept position on) are caught up without asking
// the rig: its frequency now is not the one of then. A log shorter than the position
// (deleted and begun again) is a new log, taken from its start.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "dorvlog2adif/log_to_adif.h"

namespace dorvlog {

struct FollowSettings {
  std::string log_path;            // DORV.LOG
  std::string adif_path;           // the ADIF file; its position file is adif_path + ".pos"
  std::string rig_host, rig_port;  // rigctld; empty for none
  int udp_fd = -1;                 // the logger's socket, -1 for none
  std::string udp_address;         // as the user gave it, for messages
  RecordExtras extras;             // the user's --freq, --band, --rst, --grid, call
  bool call_given = false;         // --station-call, else DORV777.CFG at each contact
  bool from_start = false;         // without a position file: the whole log, not its end
  int rig_timeout_ms = 2000;
  int udp_wait_ms = 200;
};

class LogFollower {
 public:
  explicit LogFollower(FollowSettings settings);

  // Reads the position file (or starts one) and takes in what the log already has.
  void Start();
  // Takes in the log's new whole lines, asking the rig for each, and writes what waits.
  void Poll();
  // True while records wait for the ADIF file.
  bool Waiting() const { return !pending_.empty(); }

 private:
  struct Pending {
    uint64_t end;  // the log's offset after the line
    std::string record;
  };
  void TakeLines(bool ask_rig);
  std::string Record(const Contact& contact, bool ask_rig);
  void WriteWaiting();
  bool Append(const std::string& record, std::string& reason);
  void SavePosition();
  void Report(const std::string& line);

  FollowSettings settings_;
  uint64_t read_to_ = 0;  // every whole line before this is in pending_ or written
  uint64_t written_to_ = 0;
  std::deque<Pending> pending_;
  std::string last_write_failure_, last_log_failure_;
};

// A line on standard error: the program's name, the UTC time and the text.
void Say(const std::string& text);

}  // namespace dorvlog
