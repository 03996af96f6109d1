// What the unit sends into and hears from the air, whatever is behind it. The unit
// tunes the air from its settings, hands it each character as the transmitter puts it
// on air, tells it when an over ends, and collects what the air has heard. Two kinds
// stand behind it: the simulated band (tono/band: stations at character level on
// virtual time, which decides itself what the unit copies) and the modem on audio
// samples (tono/modem, on the host's clock). Nothing here knows the unit.
#pragma once

#include <cstdint>
#include <string>

namespace tono {

// How characters are keyed on the air.
enum class AirCode : uint8_t {
  kNone,    // BIT-INV: the modem cannot key or hear it (silent and deaf); the band
            // hears RTTY in it
  kBaudot,  // RTTY: ITA2, 1 start, 5 data, 1.5 stop bits
  kAscii,   // 1 start, 7 or 8 data, 2 stop bits (11 bits a character)
  kCw,      // Morse, on-off keying of one tone
  kAmtor,   // AMTOR mode B (FEC and SEL-FEC), 100 baud
};

// Where an air's own AMTOR ARQ link stands (the band and the modem link by themselves).
enum class ArqLink : uint8_t { kStandby, kCalling, kIss, kIrs };

struct AirSettings {
  AirCode code = AirCode::kBaudot;
  uint32_t speed_centibaud = 4545;
  bool speed_auto = true;  // the receiver measures the speed from the signal
  char tone_digit = '1';   // "1".."3": 170, 425, 850 Hz shift, low tones; "4".."6" high
  bool rx_inverted = false;
  bool tx_inverted = false;
  bool us_on_space = false;  // Baudot: a space returns the receiver to letters
  bool diddle = false;       // Baudot: LTRS fill while keyed with nothing to send
  uint8_t ascii_bits = 7;    // ASCII: 7 data bits (and a mark in the 8th place) or 8
  uint8_t cw_wpm = 20;       // CW: the keying speed, PARIS timing
  bool fec = false;          // AMTOR: a FEC transmission is on (else the air listens)
  std::string selcall;       // AMTOR: the station a SEL-FEC transmission calls
  std::string own_selfec;    // AMTOR: the unit's own SEL-FEC code, what it prints for
  std::string own_arq;       // AMTOR: the ARQ code the air answers, empty for none
  bool operator==(const AirSettings&) const = default;
};

// How the unit's receiver copies and who the unit is, for an air that decides what the
// unit copies and answers it by itself (the band); an air that only carries the signal
// ignores it.
struct CopySettings {
  bool anti_noise = false;  // static is held back
  std::string own_call;     // the unit's call sign, which a station takes for the
                            // unit's where its over names none
};

class Air {
 public:
  virtual ~Air() = default;
  virtual void Tune(const AirSettings& settings) = 0;
  // Told with every Tune.
  virtual void TuneCopy(const CopySettings& /*settings*/) {}
  // One character leaves the unit's transmitter; the first keys the transmitter.
  virtual void Send(uint64_t now_us, char c) = 0;
  // The over is over: the transmitter unkeys once what it was given has gone out.
  virtual void EndOver(uint64_t now_us) = 0;
  // The next character heard, oldest first; false when there is none.
  virtual bool Heard(char& c) = 0;

  // The over is complete as a text (a TAB ended it, or the unit's own text or its CW
  // ran out), in RTTY, ASCII, CW or AMTOR FEC: whoever heard it may answer. An air that
  // only carries the signal ignores it.
  virtual void OverDone(uint64_t /*now_us*/) {}

  // An air on virtual time (the band) runs by events: when the next is due, and the
  // air moved on to now_us with the earliest event due by then handled (call once per
  // event at its time, and at any time to tell the air the time). listening: the unit's
  // receiver is open (its transmitter off and, in AMTOR, no FEC, call or link). An air
  // on the host's clock (the modem) has no events.
  virtual uint64_t NextEventUs() const { return UINT64_MAX; }
  virtual void Advance(uint64_t /*now_us*/, bool /*listening*/) {}

  // AMTOR ARQ on an air that links by itself; the others ignore these.
  virtual void ArqCall(const std::string& /*code*/) {}
  virtual void ArqBreak() {}
  // The link goes down: at once, or (as ISS) once the text given is sent.
  virtual void ArqStop(bool /*at_once*/) {}
  virtual ArqLink ArqState() const { return ArqLink::kStandby; }
};

}  // namespace tono
