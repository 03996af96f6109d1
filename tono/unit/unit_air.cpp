// The unit's side of its air: its settings as the air needs them, the keying of its
// transmitter, what the air hears, copied to the PC while the unit listens, and the
// air's own ARQ link, which the unit follows.
#include "tono/unit/unit.h"

namespace tono {
namespace {

AirSettings AirSettingsOf(const UnitSettings& s) {
  AirSettings air;
  switch (s.mode) {
    case UnitMode::kAscii:
      air.code = AirCode::kAscii;
      break;
    case UnitMode::kAuto:
    case UnitMode::kBaudot:
      air.code = AirCode::kBaudot;
      break;
    case UnitMode::kCw:
      air.code = AirCode::kCw;
      break;
    case UnitMode::kAmtor:
    case UnitMode::kAmtorL:
      air.code = AirCode::kAmtor;
      break;
    case UnitMode::kBitInv:
      air.code = AirCode::kNone;  // not on the modem
      break;
  }
  // The CW speed the unit paces its characters at: PARIS, ten dots a character.
  air.cw_wpm = static_cast<uint8_t>(12'000'000 / kCwCharUs);
  air.speed_centibaud = BaudotSpeedCentibaud(s);
  air.speed_auto = s.speed_auto;
  air.tone_digit = s.tone_digit;
  air.rx_inverted = s.rx_inverted;
  air.tx_inverted = s.tx_inverted;
  air.us_on_space = s.us_on_space;
  air.diddle = s.diddle;
  air.own_selfec = s.selfec_code;
  if (s.mode == UnitMode::kAmtor) air.own_arq = s.arq_code;  // (answered in ARQ's mode only)
  return air;
}

}  // namespace

void Unit::AttachAir(Air* air) {
  air_ = air;
  air_keyed_ = false;
  air_link_ = ArqLink::kStandby;
  TuneAir(now_us_);
}

void Unit::ReportToPc(const std::string& text) {
  output_.Push(now_us_, "\r\n" + text + "\r\n");
}

void Unit::TuneAir(uint64_t now_us) {
  if (air_ == nullptr) return;
  AirSettings air = AirSettingsOf(settings_);
  air.fec = amtor_ == AmtorState::kFec;
  if (air.fec) air.selcall = selfec_target_;
  air_->Tune(air);
  air_->TuneCopy({settings_.anti_noise, settings_.station_call});
  // The over ends on the air when the transmitter unkeys: a TAB, a mode change, a kill.
  if (air_keyed_ && !tx_.Keyed()) air_->EndOver(now_us);
  air_keyed_ = tx_.Keyed();
}

void Unit::HearAir(uint64_t now_us) {
  if (air_ == nullptr) return;
  FollowAirLink(now_us);
  char c = 0;
  while (air_->Heard(c)) {
    if (!tx_.Keyed()) CopyToPc(now_us, c);
  }
}

// An air that links by itself (the band, the modem): the unit's states follow each
// change of its link (the unit's own change-over on "+?" and its break-in come first,
// the air's then agree).
void Unit::FollowAirLink(uint64_t now_us) {
  const ArqLink link = air_->ArqState();
  if (link == air_link_) return;
  air_link_ = link;
  switch (link) {
    case ArqLink::kCalling:
      return;
    case ArqLink::kStandby:
      if (amtor_ == AmtorState::kFec || amtor_ == AmtorState::kStandby) return;
      return ToStandby(now_us);  // the link lost, or the call given up
    case ArqLink::kIss:
      if (amtor_ == AmtorState::kIss) return;
      amtor_ = AmtorState::kIss;
      break;
    case ArqLink::kIrs:
      if (amtor_ == AmtorState::kIrs) return;
      amtor_ = AmtorState::kIrs;
      break;
  }
  call_end_us_ = UINT64_MAX;
  selfec_target_.clear();
  UpdatePacing(now_us);
}

}  // namespace tono
